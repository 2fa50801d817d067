#pragma once
// How the library's commands open the bank folder in the desktop's file
// manager: sys::openWithDesktop by default, a recorder in tests.

#include <functional>
#include <string>

namespace kelvor
{
using FolderOpener = std::function<bool (const std::string& folder)>;
} // namespace kelvor
