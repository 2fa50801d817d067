#pragma once
// Opens a folder in the desktop's file manager with xdg-open. The program is
// started with an argument vector (never through a shell), detached from the
// caller: the call returns at once and leaves no child process behind.

#include <functional>
#include <string>

namespace kelvor
{
/// How the commands open a folder; tests pass a recorder.
using FolderOpener = std::function<bool (const std::string& folder)>;

/// xdg-open `folder`; false when it could not be started.
bool openWithFileManager (const std::string& folder);
} // namespace kelvor
