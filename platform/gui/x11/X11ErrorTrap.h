#pragma once
// gui::x11::ErrorTrap: keeps X errors of the toolkit's own requests away from
// the process-wide Xlib error handler. That handler belongs to the host (GDK's
// in a GTK host, Xlib's default elsewhere), and both end the process on an
// error: one request on a window the host destroyed under the editor would
// take the host down. A trap installs a handler of ours for the duration of
// one entry point of the toolkit (open, idle, drawing, close), syncs its
// display when it ends so that every error of its requests has arrived, and
// then puts the previous handler back: nothing of ours stays installed between
// entry points, nor after the plug-in is unloaded.
//
// While installed, the handler swallows errors of the displays of active
// traps (recording them in the innermost trap of that display, and marking a
// watched window gone on BadWindow or BadDrawable for it) and passes errors
// of any other display to the previous handler. Traps nest and may be used
// from several threads (each on its own display connection): the handler is
// installed by the first active trap and restored by the last.

#include <X11/Xlib.h>

namespace gui::x11
{
class ErrorTrap
{
public:
    /// Traps errors of `display`. When `window` is given, a BadWindow or
    /// BadDrawable error about it sets *gone (the window no longer exists).
    explicit ErrorTrap (Display* display, ::Window window = 0, bool* gone = nullptr);
    /// Syncs the display, then restores the previous handler if this is the last active trap.
    ~ErrorTrap();
    ErrorTrap (const ErrorTrap&) = delete;
    ErrorTrap& operator= (const ErrorTrap&) = delete;

    /// Errors of this display recorded by this trap so far (requests made
    /// before the last sync, see sync()).
    int errorCount() const noexcept { return errors; }
    /// The error code of the last recorded error (0 for none).
    int lastError() const noexcept { return lastCode; }
    /// Waits until the server has handled every request made so far, so that their errors are recorded.
    void sync();

private:
    static int handle (Display* display, XErrorEvent* error);

    Display* dpy;
    ::Window watched;
    bool* gone;
    int errors = 0;
    int lastCode = 0;
};
} // namespace gui::x11
