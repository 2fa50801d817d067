#include "gui/x11/X11Dialogs.h"

#include "gui/DrawContext.h"
#include "gui/x11/X11ErrorTrap.h"
#include "gui/x11/X11Input.h"
#include "gui/x11/X11Surface.h"
#include "sys/PausableTask.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace gui
{
namespace
{
/// A modal top-level window: caption, fixed size, centred on the screen,
/// drawn from a bitmap, closed by the window manager's close button.
class ModalWindow
{
public:
    ModalWindow (Display* d, const std::string& caption, int w, int h) : dpy (d), width (w), height (h)
    {
        x11::ErrorTrap trap (dpy);
        const int screen = DefaultScreen (dpy);
        const int x = std::max (0, (DisplayWidth (dpy, screen) - w) / 2);
        const int y = std::max (0, (DisplayHeight (dpy, screen) - h) / 2);
        XSetWindowAttributes attrs {};
        attrs.background_pixel = BlackPixel (dpy, screen);
        attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask
                           | FocusChangeMask;
        win = XCreateWindow (dpy, DefaultRootWindow (dpy), x, y, unsigned (w), unsigned (h), 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attrs);
        XStoreName (dpy, win, caption.c_str());
        const Atom utf8 = XInternAtom (dpy, "UTF8_STRING", False);
        XChangeProperty (dpy, win, XInternAtom (dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (caption.data()), int (caption.size()));
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PPosition | USPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        hints->min_width = hints->max_width = w;
        hints->min_height = hints->max_height = h;
        XSetWMNormalHints (dpy, win, hints);
        XFree (hints);
        XClassHint cls { const_cast<char*> ("kelvor"), const_cast<char*> (X11Dialogs::windowClass) };
        XSetClassHint (dpy, win, &cls);
        const Atom type = XInternAtom (dpy, "_NET_WM_WINDOW_TYPE", False);
        const Atom dialog = XInternAtom (dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty (dpy, win, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&dialog), 1);
        const Atom state = XInternAtom (dpy, "_NET_WM_STATE", False);
        const Atom above[2] = { XInternAtom (dpy, "_NET_WM_STATE_ABOVE", False),
                                XInternAtom (dpy, "_NET_WM_STATE_MODAL", False) };
        XChangeProperty (dpy, win, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (above), 2);
        deleteAtom = XInternAtom (dpy, "WM_DELETE_WINDOW", False);
        XSetWMProtocols (dpy, win, &deleteAtom, 1);
        surface = std::make_unique<x11::Surface> (dpy, win, w, h);
        // Where the keyboard was: it goes back there when the dialog closes.
        int revert = 0;
        XGetInputFocus (dpy, &focusBefore, &revert);
        XMapRaised (dpy, win);
    }

    ~ModalWindow()
    {
        x11::ErrorTrap trap (dpy, win, &gone);
        surface.reset();
        if (gone) return;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus (dpy, &focus, &revert);
        const bool hadKeyboard = focus == win;
        XDestroyWindow (dpy, win);
        trap.sync();
        // The keyboard goes back to the window that had it (the host's),
        // if that is still there to take it (a failure is trapped).
        if (hadKeyboard && focusBefore != None && focusBefore != PointerRoot)
        {
            XWindowAttributes a;
            if (XGetWindowAttributes (dpy, focusBefore, &a) && a.map_state == IsViewable)
                XSetInputFocus (dpy, focusBefore, RevertToParent, CurrentTime);
        }
    }

    /// Runs until a handler answers a result, or the window is closed (closeResult).
    int run (const DialogPage& h)
    {
        auto repaint = [&] {
            {
                DrawContext dc (surface->bitmap());
                h.paint (dc);
            }
            surface->showAll();
            XFlush (dpy);
        };
        {
            x11::ErrorTrap trap (dpy, win, &gone);
            repaint();
        }
        const int fd = ConnectionNumber (dpy);
        for (;;)
        {
            // Every request is made under a trap that syncs, so no error of
            // ours is left to arrive while waiting here.
            if (XPending (dpy) == 0)
            {
                // Inside the editor's task this gives the host's thread back
                // until the next idle; the window that asked was closed: Cancel.
                if (! sys::waitForUser (fd, 200)) return h.closeResult;
                continue;
            }
            x11::ErrorTrap trap (dpy, win, &gone);
            XEvent e;
            XNextEvent (dpy, &e);
            std::optional<int> result;
            switch (e.type)
            {
                case MapNotify:
                    // Viewable now: take the keyboard (no X error possible at this point).
                    XSetInputFocus (dpy, win, RevertToParent, CurrentTime);
                    break;
                case Expose:
                    if (e.xexpose.count == 0) surface->showAll();
                    break;
                case MappingNotify:
                    // The keyboard layout changed: decode keys with the new one.
                    XRefreshKeyboardMapping (&e.xmapping);
                    break;
                case KeyPress:
                {
                    result = h.key (x11::keyFromEvent (e));
                    repaint();
                    break;
                }
                case ButtonPress:
                case ButtonRelease:
                    if (e.xbutton.button == Button1)
                    {
                        result = h.click ({ e.xbutton.x, e.xbutton.y }, e.type == ButtonPress);
                        repaint();
                    }
                    break;
                case ClientMessage:
                    if (Atom (e.xclient.data.l[0]) == deleteAtom) return h.closeResult;
                    break;
                case DestroyNotify:
                    gone = true;
                    return h.closeResult;
                default: break;
            }
            if (result) return *result;
            if (gone) return h.closeResult;
        }
    }

    Display* dpy;
    ::Window win = 0;
    int width;
    int height;

private:
    Atom deleteAtom = 0;
    ::Window focusBefore = None;
    bool gone = false; // the window was destroyed by someone else

    std::unique_ptr<x11::Surface> surface;
};

/// A display connection for one dialog.
struct Connection
{
    Display* dpy = x11::openDisplay();
    ~Connection()
    {
        if (dpy) XCloseDisplay (dpy);
    }
};

} // namespace

std::optional<int> X11Dialogs::runModal (const DialogPage& page)
{
    Connection c;
    if (c.dpy == nullptr) return std::nullopt;
    ModalWindow window (c.dpy, page.caption, page.width, page.height);
    return window.run (page);
}

ChooserOutcome X11Dialogs::runChooser (const ChooserRequest& request, std::string& path)
{
    return runDesktopChooser (request, path);
}

bool X11Dialogs::canShow()
{
    return displayAvailable();
}

bool displayAvailable()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0) return false;
    Connection c;
    return c.dpy != nullptr;
}
} // namespace gui
