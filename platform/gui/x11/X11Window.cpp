#include "gui/x11/X11Window.h"
#include "gui/DesktopWindow.h"

#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/TooltipSupport.h"
#include "gui/x11/X11ErrorTrap.h"
#include "gui/x11/X11Input.h"
#include "gui/x11/X11Surface.h"
#include "sys/PausableTask.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/shape.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace gui
{
namespace
{
/// Replaces a motion event by the last of the motion events that directly
/// follow it in the queue (never across a button or key event).
void takeFollowingMoves (Display* dpy, XEvent& e)
{
    while (XEventsQueued (dpy, QueuedAlready) > 0)
    {
        XEvent next;
        XPeekEvent (dpy, &next);
        if (next.type != MotionNotify || next.xany.window != e.xany.window) break;
        XNextEvent (dpy, &e);
    }
}

::Window topLevelOf (Display* dpy, ::Window w)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    for (int guard = 0; guard < 64; ++guard)
    {
        if (! XQueryTree (dpy, w, &root, &parent, &children, &count)) return w;
        if (children) XFree (children);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
    return w;
}

/// `candidate` is `w` or one of the windows `w` lies in (the root excluded).
bool isSelfOrAncestor (Display* dpy, ::Window candidate, ::Window w)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    for (int guard = 0; guard < 64 && w != 0; ++guard)
    {
        if (w == candidate) return true;
        if (! XQueryTree (dpy, w, &root, &parent, &children, &count)) return false;
        if (children) XFree (children);
        if (parent == root) return false;
        w = parent;
    }
    return false;
}

/// The keyboard focus is `w` or a window inside it.
bool focusIsOurs (Display* dpy, ::Window w)
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (dpy, &focus, &revert);
    return focus != None && focus != PointerRoot && isSelfOrAncestor (dpy, w, focus);
}

/// A raw key press of the X Input extension: its key code is kept (a few at
/// most) until the keyboard poll asks for it.
void noteRawKeyPress (Display* dpy, int opcode, XEvent& e, std::vector<int>& codes)
{
    if (opcode < 0 || e.xcookie.extension != opcode || ! XGetEventData (dpy, &e.xcookie)) return;
    if (e.xcookie.evtype == XI_RawKeyPress)
    {
        const int code = static_cast<const XIRawEvent*> (e.xcookie.data)->detail;
        if (std::find (codes.begin(), codes.end(), code) == codes.end() && codes.size() < 16)
            codes.push_back (code);
    }
    XFreeEventData (dpy, &e.xcookie);
}

/// An override-redirect window on the root (pop-up menu level, tool-tip).
struct PopupWindow
{
    Display* dpy;
    ::Window win;
    std::unique_ptr<x11::Surface> surface;
    Rect bounds;

    enum class Input
    {
        takes,
        passesThrough ///< the pointer acts on the windows below (a tool-tip over a control)
    };

    PopupWindow (Display* d, const Rect& r, const char* name, Input input = Input::takes) : dpy (d), bounds (r)
    {
        XSetWindowAttributes attrs {};
        attrs.override_redirect = True;
        attrs.save_under = True;
        attrs.background_pixel = BlackPixel (dpy, DefaultScreen (dpy));
        attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask
                           | StructureNotifyMask;
        win = XCreateWindow (dpy, DefaultRootWindow (dpy), r.left, r.top, unsigned (std::max (1, r.width())),
                             unsigned (std::max (1, r.height())), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask, &attrs);
        XStoreName (dpy, win, name);
        const Atom type = XInternAtom (dpy, "_NET_WM_WINDOW_TYPE", False);
        const Atom kind = XInternAtom (dpy, std::string (name).find ("menu") != std::string::npos
                                                ? "_NET_WM_WINDOW_TYPE_POPUP_MENU"
                                                : "_NET_WM_WINDOW_TYPE_TOOLTIP",
                                       False);
        XChangeProperty (dpy, win, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&kind), 1);
        if (input == Input::passesThrough) makeInputTransparent();
        surface = std::make_unique<x11::Surface> (dpy, win, std::max (1, r.width()), std::max (1, r.height()));
        XMapRaised (dpy, win);
    }
    ~PopupWindow()
    {
        surface.reset();
        XDestroyWindow (dpy, win);
    }
    PopupWindow (const PopupWindow&) = delete;
    PopupWindow& operator= (const PopupWindow&) = delete;

private:
    /// An empty input shape: clicks and moves over the window go to the window below it.
    void makeInputTransparent()
    {
        int eventBase = 0, errorBase = 0;
        if (XShapeQueryExtension (dpy, &eventBase, &errorBase))
            XShapeCombineRectangles (dpy, win, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    }
};
} // namespace

/// What the editor's window hears when no text field edits.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask
                            | LeaveWindowMask | FocusChangeMask | StructureNotifyMask;

struct X11Window::State
{
    Display* dpy = nullptr;
    ::Window win = 0;
    ::Window parent = 0;
    Atom activeWindowAtom = 0;
    std::unique_ptr<x11::Surface> surface;
    std::unique_ptr<PopupWindow> tooltip;
    bool destroyed = false; // the host destroyed its window (and so ours) first
    bool pointerInside = false; // from the enter and leave events: no other window covers the pointer
    bool menuRunning = false; // a pop-up menu reads this connection's events itself
    bool keyboardTaken = false; // a text field of ours edits: our window selects keys and has the focus
    ::Window focusBefore = None; // where the keyboard was before a text field took it
    int inputOpcode = -1; // the X Input extension (2.0 or later), for raw key presses
    std::vector<int> pressedCodes; // key codes that went down since they were last asked for

    ~State()
    {
        if (dpy == nullptr) return;
        {
            x11::ErrorTrap trap (dpy, win, &destroyed);
            tooltip.reset();
            surface.reset();
            if (win && ! destroyed) XDestroyWindow (dpy, win);
        }
        XCloseDisplay (dpy);
    }
};

std::unique_ptr<X11Window> X11Window::create (Frame& frame, unsigned long parent, std::string* error)
{
    auto st = std::make_unique<State>();
    st->dpy = x11::openDisplay();
    if (st->dpy == nullptr)
    {
        if (error) *error = "cannot open the X display";
        return nullptr;
    }
    x11::ErrorTrap trap (st->dpy);
    XWindowAttributes parentAttrs;
    // Checked first for a clear reason when the parent id is bad (the trap
    // keeps the X error itself away from the host).
    ::Window root = 0, rootParent = 0, *children = nullptr;
    unsigned count = 0;
    if (parent == 0 || ! XQueryTree (st->dpy, parent, &root, &rootParent, &children, &count)
        || ! XGetWindowAttributes (st->dpy, parent, &parentAttrs))
    {
        if (error) *error = "the parent window does not exist";
        return nullptr;
    }
    if (children) XFree (children);
    st->parent = parent;
    XSetWindowAttributes attrs {};
    attrs.background_pixel = BlackPixel (st->dpy, DefaultScreen (st->dpy));
    // No key events: a window that selects them keeps them from the host's
    // window (X passes a key on to the parent only when no child selected
    // it), so the keyboard stays the host's. Keys are selected only while a
    // text field edits (takeKeyboardFocus).
    attrs.event_mask = kEventMask;
    st->win = XCreateWindow (st->dpy, parent, 0, 0, unsigned (frame.getWidth()), unsigned (frame.getHeight()), 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attrs);
    XStoreName (st->dpy, st->win, "KELVOR");
    st->activeWindowAtom = XInternAtom (st->dpy, "_NET_ACTIVE_WINDOW", False);
    // Raw key presses, wherever the focus is: they take nothing from anyone
    // and tell the keyboard poll of taps too short for it to see.
    int firstEvent = 0, firstError = 0, major = 2, minor = 0;
    if (XQueryExtension (st->dpy, "XInputExtension", &st->inputOpcode, &firstEvent, &firstError)
        && XIQueryVersion (st->dpy, &major, &minor) == Success)
    {
        unsigned char bits[XIMaskLen (XI_LASTEVENT)] = {};
        XISetMask (bits, XI_RawKeyPress);
        XIEventMask mask { XIAllMasterDevices, int (sizeof (bits)), bits };
        XISelectEvents (st->dpy, DefaultRootWindow (st->dpy), &mask, 1);
    }
    else
        st->inputOpcode = -1;
    st->surface = std::make_unique<x11::Surface> (st->dpy, st->win, frame.getWidth(), frame.getHeight());
    XMapWindow (st->dpy, st->win);
    trap.sync();
    if (trap.errorCount() > 0)
    {
        // The parent went away while the window was being made.
        if (error) *error = "the parent window does not exist";
        return nullptr;
    }
    return std::unique_ptr<X11Window> (new X11Window (frame, std::move (st)));
}

X11Window::X11Window (Frame& f, std::unique_ptr<State> s) : frame (f), st (std::move (s)) {}

X11Window::~X11Window()
{
    // A DestroyNotify already queued tells that the host destroyed our window with its own.
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
    trap.sync();
    XEvent e;
    while (XCheckTypedWindowEvent (st->dpy, st->win, DestroyNotify, &e))
        st->destroyed = true;
}

unsigned long X11Window::windowId() const noexcept
{
    return st->win;
}

bool X11Window::isGone() const noexcept
{
    return st->destroyed;
}

void X11Window::pumpEvents()
{
    pump (true);
}

void X11Window::pumpEventsWhileAsking()
{
    // A pop-up menu reads the events of this connection itself.
    if (st->menuRunning) return;
    pump (false);
}

void X11Window::pump (bool takeInput)
{
    if (st->destroyed) return;
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
    Display* dpy = st->dpy;
    while (! st->destroyed && XPending (dpy) > 0)
    {
        XEvent e;
        XNextEvent (dpy, &e);
        if (e.type == GenericEvent)
        {
            // Keys pressed while the editor asks do not act later.
            if (takeInput)
                noteRawKeyPress (dpy, st->inputOpcode, e, st->pressedCodes);
            else if (XGetEventData (dpy, &e.xcookie))
                XFreeEventData (dpy, &e.xcookie);
            continue;
        }
        if (e.xany.window != st->win) continue;
        switch (e.type)
        {
            case Expose:
                st->surface->show (Rect::fromSize (e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height));
                break;
            case MappingNotify:
                // The keyboard layout changed: decode keys with the new one.
                XRefreshKeyboardMapping (&e.xmapping);
                break;
            case EnterNotify:
                st->pointerInside = true;
                break;
            case LeaveNotify:
                // A window mapped over ours takes the pointer too.
                st->pointerInside = false;
                if (takeInput) frame.dispatchMouseExited();
                break;
            case DestroyNotify:
                st->destroyed = true;
                break;
            default:
                // While the editor asks, its controls take no input.
                if (takeInput) dispatchInput (e);
                break;
        }
    }
}

void X11Window::dispatchInput (XEvent& e)
{
    Display* dpy = st->dpy;
    switch (e.type)
    {
        case ButtonPress:
        {
            const Point p { e.xbutton.x, e.xbutton.y };
            const Buttons mods = x11::buttonsFromState (e.xbutton.state) & mouse::modifiers;
            if (e.xbutton.button == Button4 || e.xbutton.button == Button5)
                frame.dispatchWheel (p, e.xbutton.button == Button4 ? 1.0f : -1.0f, mods);
            else if (const Buttons b = x11::buttonFromNumber (e.xbutton.button))
                // A click does not take the keyboard: only a text field that starts editing does.
                frame.dispatchMouseDown (p, b | mods, std::uint32_t (e.xbutton.time) | 1u);
            break;
        }
        case ButtonRelease:
            if (const Buttons b = x11::buttonFromNumber (e.xbutton.button))
                frame.dispatchMouseUp ({ e.xbutton.x, e.xbutton.y },
                                       b | (x11::buttonsFromState (e.xbutton.state) & mouse::modifiers));
            break;
        case MotionNotify:
            // Only the latest position of a burst of moves matters.
            takeFollowingMoves (dpy, e);
            frame.dispatchMouseMoved ({ e.xmotion.x, e.xmotion.y }, x11::buttonsFromState (e.xmotion.state));
            break;
        case KeyPress:
        {
            const KeyCode k = x11::keyFromEvent (e);
            if (st->keyboardTaken && (k.virt != vkNone || k.character != 0))
                frame.dispatchKeyDown (k);
            break;
        }
        case FocusOut:
            // The user put the keyboard elsewhere (another window, the
            // window manager) while a text field edited: the edit ends
            // there, and the keyboard is not taken back. (Events about the
            // pointer's window, or a focus that only moved inside ours,
            // change nothing.)
            if (st->keyboardTaken && e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyInferior
                && e.xfocus.detail != NotifyPointer && ! focusIsOurs (dpy, st->win))
            {
                st->keyboardTaken = false;
                XSelectInput (dpy, st->win, kEventMask);
                frame.keyboardTakenAway();
            }
            break;
        default: break;
    }
}

void X11Window::paint (const std::vector<Rect>& areas)
{
    if (st->destroyed) return;
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
    {
        DrawContext dc (st->surface->bitmap());
        for (const Rect& r : areas)
            frame.drawArea (dc, r);
    }
    for (const Rect& r : areas)
        st->surface->show (r);
    XFlush (st->dpy);
}

Point X11Window::mousePosition() const
{
    ::Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    if (st->destroyed) return { -1, -1 };
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
    if (! XQueryPointer (st->dpy, st->win, &root, &child, &rx, &ry, &wx, &wy, &mask))
        return { -1, -1 };
    return { wx, wy };
}

bool X11Window::hasPointer() const
{
    return st->pointerInside && ! st->destroyed;
}

bool X11Window::isKeyDown (VirtualKey key) const
{
    const unsigned long sym = x11::keysymOf (key);
    if (sym == 0) return false;
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
    const ::KeyCode code = XKeysymToKeycode (st->dpy, sym);
    if (code == 0) return false;
    char keys[32];
    XQueryKeymap (st->dpy, keys);
    return (keys[code / 8] >> (code % 8)) & 1;
}

bool X11Window::takeKeyPress (VirtualKey key)
{
    const unsigned long sym = x11::keysymOf (key);
    if (sym == 0 || st->destroyed) return false;
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
    const int code = XKeysymToKeycode (st->dpy, sym);
    auto& codes = st->pressedCodes;
    const auto found = std::find (codes.begin(), codes.end(), code);
    if (found == codes.end()) return false;
    codes.erase (found);
    return true;
}

bool X11Window::isActive() const
{
    if (st->destroyed) return false;
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
    Display* dpy = st->dpy;
    // With a window manager: the active window it announces. That is the
    // host's own top-level window, which a reparenting manager (GNOME, KDE,
    // Xfce, openbox) puts inside a frame of its own: so the editor counts as
    // active when the active window is its window or any window it lies in.
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (dpy, DefaultRootWindow (dpy), st->activeWindowAtom, 0, 1, False, XA_WINDOW, &type, &format,
                            &items, &after, &data)
            == Success
        && data != nullptr)
    {
        const ::Window active = items == 1 ? *reinterpret_cast<::Window*> (data) : 0;
        XFree (data);
        if (items == 1) return active != 0 && isSelfOrAncestor (dpy, active, st->win);
    }
    // Without one: the keyboard focus lies in our top-level window.
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (dpy, &focus, &revert);
    if (focus == None || focus == PointerRoot) return false;
    return topLevelOf (dpy, focus) == topLevelOf (dpy, st->win);
}

void X11Window::takeKeyboardFocus()
{
    if (st->destroyed || st->keyboardTaken) return;
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
    XWindowAttributes a;
    // Focus may only go to a viewable window; asking otherwise is an X error.
    if (st->destroyed || ! XGetWindowAttributes (st->dpy, st->win, &a) || a.map_state != IsViewable)
        return;
    int revert = 0;
    XGetInputFocus (st->dpy, &st->focusBefore, &revert);
    st->keyboardTaken = true;
    XSelectInput (st->dpy, st->win, kEventMask | KeyPressMask | KeyReleaseMask);
    XSetInputFocus (st->dpy, st->win, RevertToParent, CurrentTime);
}

void X11Window::releaseKeyboardFocus()
{
    if (st->destroyed || ! st->keyboardTaken) return;
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
    st->keyboardTaken = false;
    XSelectInput (st->dpy, st->win, kEventMask);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (st->dpy, &focus, &revert);
    if (focus != st->win) return; // the keyboard went elsewhere meanwhile: it stays there
    // Back to where it was: the window that had it (the host's), or the
    // pointer's window (PointerRoot, what a desktop without a focused window
    // has); else to the host's window we lie in.
    XWindowAttributes a;
    ::Window target = st->focusBefore;
    if (target != PointerRoot
        && (target == None || ! XGetWindowAttributes (st->dpy, target, &a) || a.map_state != IsViewable))
        target = st->parent;
    XSetInputFocus (st->dpy, target, RevertToParent, CurrentTime);
}

void X11Window::showTooltip (const std::string& text, Point where)
{
    hideTooltip();
    if (st->destroyed || text.empty()) return;
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
    const auto picture = drawTooltip (text);
    const int w = picture->width(), h = picture->height();
    int rx = 0, ry = 0;
    ::Window child;
    if (! XTranslateCoordinates (st->dpy, st->win, DefaultRootWindow (st->dpy), where.x, where.y, &rx, &ry, &child))
        return; // our window is gone
    const int sw = DisplayWidth (st->dpy, DefaultScreen (st->dpy)), sh = DisplayHeight (st->dpy, DefaultScreen (st->dpy));
    Rect r = Rect::fromSize (std::min (rx + 12, sw - w), ry + 20, w, h);
    if (r.bottom > sh) r = r.translated (0, -h - 26);
    st->tooltip = std::make_unique<PopupWindow> (st->dpy, r, "KELVOR tool-tip", PopupWindow::Input::passesThrough);
    {
        DrawContext dc (st->tooltip->surface->bitmap());
        dc.drawBitmap (*picture, picture->bounds());
    }
    st->tooltip->surface->showAll();
    XFlush (st->dpy);
}

void X11Window::hideTooltip()
{
    if (st->tooltip)
    {
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
        st->tooltip.reset();
        XFlush (st->dpy);
    }
}

std::optional<MenuChoice> X11Window::runPopupMenu (OptionMenu& menu, Point where, const MenuStyle& style)
{
    if (st->destroyed) return std::nullopt;
    hideTooltip();
    x11::ErrorTrap trap (st->dpy, st->win, &st->destroyed);
    Display* dpy = st->dpy;
    const ::Window root = DefaultRootWindow (dpy);
    int rx = 0, ry = 0;
    ::Window child;
    XTranslateCoordinates (dpy, st->win, root, where.x, where.y, &rx, &ry, &child);
    const Rect screen { 0, 0, DisplayWidth (dpy, DefaultScreen (dpy)), DisplayHeight (dpy, DefaultScreen (dpy)) };
    MenuPopup popup (menu, { rx, ry }, screen, style);

    MenuLevelWindows<PopupWindow> windows;
    auto redraw = [&] (PopupWindow& w, std::size_t level) {
        {
            DrawContext dc (w.surface->bitmap());
            popup.drawLevel (dc, level);
        }
        w.surface->showAll();
    };
    auto sync = [&] {
        windows.sync (
            popup, [&] (const Rect& bounds) { return std::make_unique<PopupWindow> (dpy, bounds, "KELVOR menu"); }, redraw);
        XFlush (dpy);
    };
    sync();

    // Grab pointer and keyboard once the menu is visible, so clicks elsewhere close it.
    bool grabbed = false;
    for (int attempt = 0; attempt < 50 && ! grabbed; ++attempt)
    {
        XSync (dpy, False);
        XWindowAttributes a;
        if (XGetWindowAttributes (dpy, windows[0].win, &a) && a.map_state == IsViewable)
        {
            const int p = XGrabPointer (dpy, windows[0].win, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                        GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
            const int k = XGrabKeyboard (dpy, windows[0].win, True, GrabModeAsync, GrabModeAsync, CurrentTime);
            grabbed = p == GrabSuccess && k == GrabSuccess;
            if (! grabbed)
            {
                if (p == GrabSuccess) XUngrabPointer (dpy, CurrentTime);
                if (k == GrabSuccess) XUngrabKeyboard (dpy, CurrentTime);
            }
        }
        if (! grabbed) std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    unsigned seen = popup.changeCount();
    const int fd = ConnectionNumber (dpy);
    st->menuRunning = true;
    while (! popup.isDone())
    {
        if (XPending (dpy) == 0)
        {
            // Inside the editor's task the host's thread goes on meanwhile;
            // the window closing ends the menu without a choice.
            if (! sys::waitForUser (fd, 100)) popup.cancel();
            continue;
        }
        XEvent e;
        XNextEvent (dpy, &e);
        switch (e.type)
        {
            case MotionNotify:
                takeFollowingMoves (dpy, e);
                popup.pointerMoved ({ e.xmotion.x_root, e.xmotion.y_root });
                break;
            case ButtonPress:
                if (x11::buttonFromNumber (e.xbutton.button))
                    popup.pointerPressed ({ e.xbutton.x_root, e.xbutton.y_root });
                break;
            case ButtonRelease:
                if (x11::buttonFromNumber (e.xbutton.button))
                    popup.pointerReleased ({ e.xbutton.x_root, e.xbutton.y_root });
                break;
            case MappingNotify:
                // The keyboard layout changed: decode keys with the new one.
                XRefreshKeyboardMapping (&e.xmapping);
                break;
            case KeyPress:
                popup.key (x11::keyFromEvent (e));
                break;
            case Expose:
                if (e.xany.window == st->win)
                    st->surface->show (Rect::fromSize (e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height));
                else
                    for (std::size_t i = 0; i < windows.size(); ++i)
                        if (windows[i].win == e.xany.window) redraw (windows[i], i);
                break;
            case DestroyNotify:
                if (e.xany.window == st->win)
                {
                    st->destroyed = true;
                    popup.cancel();
                }
                break;
            default: break;
        }
        if (popup.changeCount() != seen && ! popup.isDone())
        {
            seen = popup.changeCount();
            sync();
        }
    }
    st->menuRunning = false;
    if (grabbed)
    {
        XUngrabPointer (dpy, CurrentTime);
        XUngrabKeyboard (dpy, CurrentTime);
    }
    windows.clear();
    XFlush (dpy);
    return popup.result();
}
} // namespace gui

namespace gui
{
std::unique_ptr<PlatformWindow> makeDesktopWindow (Frame& frame, void* parent, std::string* error)
{
    return X11Window::create (frame, static_cast<unsigned long> (reinterpret_cast<std::uintptr_t> (parent)), error);
}
} // namespace gui
