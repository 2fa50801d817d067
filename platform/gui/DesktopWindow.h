#pragma once
// The frame's window on the desktop the plug-in runs on: a child of the
// host's window (an X11 window id on Linux, an HWND on Windows). Each back
// end implements it (x11/, win32/), so the editor needs no system's name.

#include "gui/PlatformWindow.h"

#include <memory>
#include <string>

namespace gui
{
class Frame;

/// The frame's window inside the host's `parent` window. Null, with a reason
/// in `error`, when it cannot be made (no display, no such parent window).
std::unique_ptr<PlatformWindow> makeDesktopWindow (Frame& frame, void* parent, std::string* error = nullptr);
} // namespace gui
