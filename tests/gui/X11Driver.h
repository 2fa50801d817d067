#pragma once
// The test's own X connection, for tests on a real X server (the test command
// runs them under Xvfb): a parent window standing in for the host's, input
// through XTest as a user would make it, pixels and windows read back. Every
// wait is a bounded poll.

// GoogleTest before Xlib, whose macros (None, Bool) it would otherwise meet.
#include <gtest/gtest.h>

#include "gui/Geometry.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace x11test
{
using gui::Point;
using namespace std::chrono_literals;

inline bool waitFor (const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms,
                     const std::function<void()>& step = {})
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (step) step();
        if (condition()) return true;
        std::this_thread::sleep_for (5ms);
    }
    return condition();
}

/// A connection of the test's own with a parent window and XTest input.
class Driver
{
public:
    Driver()
    {
        static std::once_flag once;
        std::call_once (once, [] { XInitThreads(); });
        // A busy server now and then refuses a connection it accepts a moment later.
        for (int attempt = 0; attempt < 10 && dpy == nullptr; ++attempt)
            if (! (dpy = XOpenDisplay (nullptr))) std::this_thread::sleep_for (20ms);
    }
    ~Driver()
    {
        if (parent) XDestroyWindow (dpy, parent);
        if (dpy) XCloseDisplay (dpy);
    }
    bool ok() const { return dpy != nullptr; }

    ::Window makeParent (int w, int h)
    {
        XSetWindowAttributes a {};
        a.background_pixel = BlackPixel (dpy, DefaultScreen (dpy));
        a.event_mask = StructureNotifyMask;
        parent = XCreateWindow (dpy, DefaultRootWindow (dpy), 40, 40, unsigned (w), unsigned (h), 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &a);
        XMapRaised (dpy, parent);
        XSync (dpy, False);
        waitFor ([&] { return viewable (parent); });
        return parent;
    }

    bool viewable (::Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes (dpy, w, &a) && a.map_state == IsViewable;
    }

    Point rootOf (::Window w, Point p)
    {
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates (dpy, w, DefaultRootWindow (dpy), p.x, p.y, &x, &y, &child);
        return { x, y };
    }

    void moveTo (Point root)
    {
        XTestFakeMotionEvent (dpy, DefaultScreen (dpy), root.x, root.y, 0);
        XSync (dpy, False);
    }
    void button (unsigned b, bool down)
    {
        XTestFakeButtonEvent (dpy, b, down, 0);
        XSync (dpy, False);
    }
    void click (Point root, unsigned b = 1)
    {
        moveTo (root);
        button (b, true);
        button (b, false);
    }
    void key (KeySym sym, bool down)
    {
        XTestFakeKeyEvent (dpy, XKeysymToKeycode (dpy, sym), down, 0);
        XSync (dpy, False);
    }
    void tap (KeySym sym)
    {
        key (sym, true);
        key (sym, false);
    }
    void type (const std::string& s)
    {
        for (char c : s) tap (KeySym (c));
    }

    unsigned long pixel (::Window w, Point p)
    {
        XImage* image = XGetImage (dpy, w, p.x, p.y, 1, 1, AllPlanes, ZPixmap);
        if (! image) return ~0ul;
        const unsigned long v = XGetPixel (image, 0, 0) & 0xffffff;
        XDestroyImage (image);
        return v;
    }

    int childCount (::Window w)
    {
        ::Window root, par, *children = nullptr;
        unsigned n = 0;
        if (! XQueryTree (dpy, w, &root, &par, &children, &n)) return -1;
        if (children) XFree (children);
        return int (n);
    }

    /// A viewable top-level window whose name or class matches, or 0.
    ::Window findTopLevel (const std::string& name, const std::string& windowClass = {})
    {
        ::Window root, par, *children = nullptr;
        unsigned n = 0;
        XSync (dpy, False);
        if (! XQueryTree (dpy, DefaultRootWindow (dpy), &root, &par, &children, &n)) return 0;
        ::Window found = 0;
        for (unsigned i = 0; i < n && ! found; ++i)
        {
            if (! viewable (children[i])) continue;
            if (! windowClass.empty())
            {
                XClassHint hint {};
                if (XGetClassHint (dpy, children[i], &hint))
                {
                    if (hint.res_class && windowClass == hint.res_class) found = children[i];
                    if (hint.res_name) XFree (hint.res_name);
                    if (hint.res_class) XFree (hint.res_class);
                }
                continue;
            }
            char* title = nullptr;
            if (XFetchName (dpy, children[i], &title) && title)
            {
                if (name == title) found = children[i];
                XFree (title);
            }
        }
        if (children) XFree (children);
        return found;
    }

    /// Gives a window the keyboard focus, as a window manager does.
    void setFocus (::Window w)
    {
        XSetInputFocus (dpy, w, RevertToParent, CurrentTime);
        XSync (dpy, False);
    }

    bool hasFocus (::Window w)
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus (dpy, &focus, &revert);
        return focus == w;
    }

    Display* dpy = nullptr;
    ::Window parent = 0;
};

#define REQUIRE_DISPLAY()                                                                                               \
    if (std::getenv ("DISPLAY") == nullptr || *std::getenv ("DISPLAY") == 0) GTEST_SKIP() << "no DISPLAY";            \
    x11test::Driver driver;                                                                                             \
    ASSERT_TRUE (driver.ok()) << "DISPLAY is set but cannot be opened"

} // namespace x11test
