/*
 * Opens the display connection and copies an in-memory bitmap to an X window. The Surface
 * constructor checks once whether the window's visual has the bitmap's pixel layout. show then
 * either hands the bitmap's memory to XPutImage as it is, or converts the requested area pixel by
 * pixel.
 */
#include "gui/x11/X11Surface.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <cstdlib>
#include <cstring>

namespace gui::x11
{
Display* openDisplay()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0) return nullptr;
    // Up to five attempts are made, with a 20 ms pause after each failure, so a display that never
    // answers costs about 100 ms.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (Display* d = XOpenDisplay (nullptr)) return d;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return nullptr;
}

Surface::Surface (Display* display, ::Window window, int width, int height)
    : dpy (display), win (window), gc (XCreateGC (display, window, 0, nullptr)), back (width, height)
{
    XWindowAttributes attrs;
    if (XGetWindowAttributes (dpy, win, &attrs))
    {
        visual = attrs.visual;
        depth = attrs.depth;
    }
    // Direct only for 24- or 32-bit visuals with these red, green and blue masks on a
    // least-significant-byte-first server. A failed attribute query leaves visual null, so show
    // draws nothing.
    direct = visual != nullptr && (depth == 24 || depth == 32) && visual->red_mask == 0xff0000
             && visual->green_mask == 0xff00 && visual->blue_mask == 0xff && ImageByteOrder (dpy) == LSBFirst;
}

Surface::~Surface()
{
    XFreeGC (dpy, gc);
}

void Surface::show (const Rect& area)
{
    const Rect r = area.intersection (back.bounds());
    if (r.isEmpty() || visual == nullptr) return;
    if (direct)
    {
        // The image spans the whole bitmap, with its stride as the row length, and only the
        // clipped area r is sent.
        XImage* image = XCreateImage (dpy, visual, unsigned (depth), ZPixmap, 0, reinterpret_cast<char*> (back.data()),
                                      unsigned (back.width()), unsigned (back.height()), 32, back.stride());
        if (image == nullptr) return;
        XPutImage (dpy, win, gc, image, r.left, r.top, r.left, r.top, unsigned (r.width()), unsigned (r.height()));
        image->data = nullptr; // the pixels belong to the bitmap
        XDestroyImage (image);
        return;
    }
    // Any other visual: convert pixel by pixel (rare; correct rather than fast).
    char* data = static_cast<char*> (std::calloc (std::size_t (r.width()) * r.height(), 4));
    if (data == nullptr) return;
    XImage* image = XCreateImage (dpy, visual, unsigned (depth), ZPixmap, 0, data, unsigned (r.width()),
                                  unsigned (r.height()), 32, 0);
    if (image == nullptr)
    {
        std::free (data);
        return;
    }
    // Scales an 8-bit value into the mask's field. For a 5-6-5 visual, red mask 0xF800 has shift
    // 11 and 5 bits, so 255 becomes 31, shifted up to 0xF800.
    auto channel = [] (unsigned long mask, unsigned v) {
        if (mask == 0) return 0ul;
        int shift = 0;
        while (! ((mask >> shift) & 1)) ++shift;
        int bits = 0;
        while ((mask >> (shift + bits)) & 1) ++bits;
        return (static_cast<unsigned long> (v >> (8 - std::min (bits, 8))) << shift) & mask;
    };
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
        {
            const Color c = back.pixel (r.left + x, r.top + y);
            XPutPixel (image, x, y, channel (visual->red_mask, c.r) | channel (visual->green_mask, c.g)
                                        | channel (visual->blue_mask, c.b));
        }
    XPutImage (dpy, win, gc, image, 0, 0, r.left, r.top, unsigned (r.width()), unsigned (r.height()));
    XDestroyImage (image); // frees data
}
} // namespace gui::x11
