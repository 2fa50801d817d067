#pragma once
// The dialogs of the desktop: our X11 dialogs when a display can be opened,
// otherwise dialogs that never block (a host scanning plug-ins headlessly
// must not hang on a question nobody can see). KELVOR_DIALOGS=headless asks
// for the dialogs that never block even with a display: test processes and
// command-line hosts set it.

#include "sys/Dialogs.h"

#include <memory>

namespace gui
{
std::unique_ptr<sys::Dialogs> makeDesktopDialogs();
} // namespace gui
