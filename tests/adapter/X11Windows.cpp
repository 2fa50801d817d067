/*
 * Searches the X window tree below a given window for one with a given title, over a display
 * connection the test opens itself, polling until the window appears or the time runs out. The
 * search is depth-first and stops at the first match, filling in its size and whether it is
 * viewable. A separate error handler reports X errors and returns instead of letting Xlib end the
 * process.
 */
#include "X11Windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace adaptertest
{
namespace
{
// Depth-first: each child's own title is checked before its subtree, and the result lands in
// `info`, which callers start with found false.
bool search (Display* dpy, ::Window w, const std::string& name, X11WindowInfo& info)
{
    ::Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (! XQueryTree (dpy, w, &root, &parent, &children, &n))
        return false;
    // Stops looking at further siblings once a match has been recorded, so the first match in tree
    // order wins.
    for (unsigned i = 0; i < n && ! info.found; ++i)
    {
        char* title = nullptr;
        if (XFetchName (dpy, children[i], &title) && title != nullptr)
        {
            if (name == title)
            {
                XWindowAttributes a;
                if (XGetWindowAttributes (dpy, children[i], &a))
                    info = { true, a.width, a.height, a.map_state == IsViewable };
            }
            XFree (title);
        }
        if (! info.found)
            search (dpy, children[i], name, info);
    }
    // XQueryTree can report no children with a null list, so the list is freed only when there is
    // one.
    if (children)
        XFree (children);
    return info.found;
}

int reportError (Display*, XErrorEvent* e)
{
    std::fprintf (stderr, "X error %d (request %d) ignored, as a host would\n", int (e->error_code), int (e->request_code));
    // Returning 0 makes Xlib carry on after the error instead of exiting.
    return 0;
}
} // namespace

void installHostErrorHandler()
{
    XSetErrorHandler (reportError);
}

X11WindowInfo findChildWindow (unsigned long ancestor, const std::string& name, int timeoutMs)
{
    X11WindowInfo info;
    Display* dpy = XOpenDisplay (nullptr);
    // With no display (no DISPLAY, no server) the result is simply not found.
    if (dpy == nullptr)
        return info;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    // Each attempt searches the whole tree again from `ancestor`, every 10 ms, until a match is
    // found or `timeoutMs` has passed.
    while (! search (dpy, ::Window (ancestor), name, info) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    XCloseDisplay (dpy);
    return info;
}
} // namespace adaptertest
