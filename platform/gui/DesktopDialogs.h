#pragma once
// The dialogs of the desktop: our drawn dialogs in the window system's
// windows (X11 when a display can be opened, Win32), otherwise dialogs that
// never block (a host scanning plug-ins headlessly must not hang on a
// question nobody can see). KELVOR_DIALOGS=headless asks
// for the dialogs that never block even with a display: test processes and
// command-line hosts set it.

#include "sys/Dialogs.h"

#include <memory>

namespace gui
{
std::unique_ptr<sys::Dialogs> makeDesktopDialogs();
/// The window system's dialogs, or null when it cannot show windows now
/// (each back end has its own; makeDesktopDialogs decides which to use).
std::unique_ptr<sys::Dialogs> makeWindowSystemDialogs();
} // namespace gui
