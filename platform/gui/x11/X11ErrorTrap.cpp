#include "gui/x11/X11ErrorTrap.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace gui::x11
{
namespace
{
// The handler is process-wide by nature: what it needs lives here, and only
// while at least one trap is active (the list is empty otherwise).
std::mutex trapsLock;
std::vector<ErrorTrap*> activeTraps;
XErrorHandler previousHandler = nullptr;
} // namespace

ErrorTrap::ErrorTrap (Display* display, ::Window window, bool* goneFlag) : dpy (display), watched (window), gone (goneFlag)
{
    std::lock_guard<std::mutex> lock (trapsLock);
    if (activeTraps.empty()) previousHandler = XSetErrorHandler (&ErrorTrap::handle);
    activeTraps.push_back (this);
}

ErrorTrap::~ErrorTrap()
{
    sync();
    std::lock_guard<std::mutex> lock (trapsLock);
    activeTraps.erase (std::find (activeTraps.begin(), activeTraps.end(), this));
    if (activeTraps.empty())
    {
        // Someone who set a handler of their own meanwhile keeps it.
        const XErrorHandler current = XSetErrorHandler (previousHandler);
        if (current != &ErrorTrap::handle) XSetErrorHandler (current);
        previousHandler = nullptr;
    }
}

void ErrorTrap::sync()
{
    XSync (dpy, False);
}

int ErrorTrap::handle (Display* display, XErrorEvent* error)
{
    XErrorHandler passOn = nullptr;
    {
        std::lock_guard<std::mutex> lock (trapsLock);
        ErrorTrap* innermost = nullptr;
        for (ErrorTrap* t : activeTraps)
        {
            if (t->dpy != display) continue;
            innermost = t;
            if (t->gone && t->watched != 0 && error->resourceid == t->watched
                && (error->error_code == BadWindow || error->error_code == BadDrawable))
                *t->gone = true;
        }
        if (innermost)
        {
            ++innermost->errors;
            innermost->lastCode = error->error_code;
            return 0;
        }
        passOn = previousHandler;
    }
    return passOn ? passOn (display, error) : 0;
}
} // namespace gui::x11
