#pragma once
// gui::x11::Surface: an X11 window drawn from a bitmap kept in memory (the
// back buffer): areas are drawn into the bitmap and copied to the window with
// XPutImage; exposures are repaired from the bitmap without redrawing.

#include "gui/Bitmap.h"

#include <X11/Xlib.h>

namespace gui::x11
{
/// Opens a connection to DISPLAY. A busy X server now and then refuses a
/// connection that it accepts a moment later, so a few attempts are made
/// (none when DISPLAY is not set). Null when it cannot be opened.
Display* openDisplay();

class Surface
{
public:
    Surface (Display* display, ::Window window, int width, int height);
    ~Surface();
    Surface (const Surface&) = delete;
    Surface& operator= (const Surface&) = delete;

    Bitmap& bitmap() noexcept { return back; }
    /// Copies an area of the bitmap to the window (same coordinates).
    void show (const Rect& area);
    void showAll() { show (back.bounds()); }

private:
    Display* dpy;
    ::Window win;
    GC gc;
    Visual* visual = nullptr;
    int depth = 24;
    bool direct = false; // the bitmap's memory layout matches the window's pixels
    Bitmap back;
};
} // namespace gui::x11
