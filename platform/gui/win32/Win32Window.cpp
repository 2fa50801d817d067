#include "gui/win32/Win32Window.h"
#include "gui/DesktopWindow.h"

#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/TooltipSupport.h"
#include "gui/win32/Win32Support.h"
#include "sys/PausableTask.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <vector>

namespace gui
{
namespace
{
constexpr const wchar_t* kFrameClass = L"KELVOR frame";
constexpr const wchar_t* kPopupClass = L"KELVOR popup";

/// A pointer event of a pop-up menu, in screen coordinates, kept until the
/// menu's loop looks at it.
struct MenuEvent
{
    enum Kind
    {
        move,
        press,
        release,
        lost ///< another window took the pointer
    } kind;
    Point where;
};

/// A WS_POPUP window on top of everything that never takes the activation
/// (pop-up menu level, tool-tip).
struct PopupWindow
{
    enum class Input
    {
        takes, ///< its pointer events go to `events`
        passesThrough ///< the pointer acts on the windows below (a tool-tip over a control)
    };

    HWND hwnd = nullptr;
    win32::Surface surface;
    Rect bounds;
    Input input;
    std::vector<MenuEvent>* events;

    PopupWindow (const Rect& r, Input in, std::vector<MenuEvent>* sink = nullptr)
        : surface (std::max (1, r.width()), std::max (1, r.height())), bounds (r), input (in), events (sink)
    {
        hwnd = win32::createWindow (kPopupClass, &proc, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                                    Rect::fromSize (r.left, r.top, std::max (1, r.width()), std::max (1, r.height())),
                                    nullptr, L"KELVOR", this);
    }
    ~PopupWindow()
    {
        if (hwnd) DestroyWindow (hwnd);
        win32::releaseWindowClass (kPopupClass);
    }
    PopupWindow (const PopupWindow&) = delete;
    PopupWindow& operator= (const PopupWindow&) = delete;

    void show()
    {
        if (hwnd == nullptr) return;
        ShowWindow (hwnd, SW_SHOWNOACTIVATE);
        InvalidateRect (hwnd, nullptr, FALSE);
        UpdateWindow (hwnd);
    }

    static LRESULT CALLBACK proc (HWND hwnd, UINT msg, WPARAM w, LPARAM l)
    {
        win32::noteSelf (hwnd, msg, l);
        auto* self = win32::windowSelf<PopupWindow> (hwnd);
        if (self == nullptr) return DefWindowProcW (hwnd, msg, w, l);
        switch (msg)
        {
            case WM_PAINT: self->surface.paint (hwnd); return 0;
            case WM_ERASEBKGND: return 1;
            case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
            case WM_NCHITTEST:
                if (self->input == Input::passesThrough) return HTTRANSPARENT;
                break;
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_MBUTTONUP:
                if (self->events)
                {
                    // Under the capture every pointer event comes here, in
                    // this window's coordinates: the menu works in the screen's.
                    POINT p { win32::pointFromLParam (l).x, win32::pointFromLParam (l).y };
                    ClientToScreen (hwnd, &p);
                    const MenuEvent::Kind kind = msg == WM_MOUSEMOVE ? MenuEvent::move
                                                 : (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP)
                                                     ? MenuEvent::release
                                                     : MenuEvent::press;
                    self->events->push_back ({ kind, { p.x, p.y } });
                }
                return 0;
            case WM_CAPTURECHANGED:
                if (self->events && reinterpret_cast<HWND> (l) != hwnd) self->events->push_back ({ MenuEvent::lost, {} });
                return 0;
            case WM_NCDESTROY: SetWindowLongPtrW (hwnd, GWLP_USERDATA, 0); break;
            default: break;
        }
        return DefWindowProcW (hwnd, msg, w, l);
    }
};

/// The keys a pop-up menu reacts to; it never has the keyboard focus (the
/// host keeps it), so their state is polled.
constexpr std::array<std::pair<int, VirtualKey>, 9> kMenuKeys { { { VK_UP, vkUp },
                                                                   { VK_DOWN, vkDown },
                                                                   { VK_LEFT, vkLeft },
                                                                   { VK_RIGHT, vkRight },
                                                                   { VK_HOME, vkHome },
                                                                   { VK_END, vkEnd },
                                                                   { VK_RETURN, vkReturn },
                                                                   { VK_SPACE, vkSpace },
                                                                   { VK_ESCAPE, vkEscape } } };

bool keyHeld (int vk)
{
    return (GetAsyncKeyState (vk) & 0x8000) != 0;
}

Rect workAreaOf (HWND hwnd)
{
    MONITORINFO info {};
    info.cbSize = sizeof (info);
    if (GetMonitorInfoW (MonitorFromWindow (hwnd, MONITOR_DEFAULTTONEAREST), &info))
        return { info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom };
    return { 0, 0, GetSystemMetrics (SM_CXSCREEN), GetSystemMetrics (SM_CYSCREEN) };
}

Point toScreen (HWND hwnd, Point p)
{
    POINT q { p.x, p.y };
    ClientToScreen (hwnd, &q);
    return { q.x, q.y };
}
} // namespace

struct Win32Window::State
{
    /// A message of the window's input, kept until the frame's idle hands it
    /// to the frame: the editor acts on input only inside its idle cycle (in
    /// its task), never inside the host's dispatching of a message, as on X11.
    struct Input
    {
        enum Kind
        {
            down,
            up,
            moved,
            wheel,
            key,
            exited,
            keyboardLost
        } kind;
        Point where;
        Buttons buttons = 0;
        std::uint32_t time = 0;
        float distance = 0;
        KeyCode keyCode;
    };

    Frame* frame = nullptr;
    HWND hwnd = nullptr;
    HWND parent = nullptr;
    std::unique_ptr<win32::Surface> surface;
    std::unique_ptr<PopupWindow> tooltip;
    std::vector<Input> inputs;
    bool destroyed = false; // the host destroyed its window (and so ours) first
    bool closing = false; // our window is being destroyed by us
    bool keyboardTaken = false; // a text field of ours edits: our window has the keyboard focus
    bool tracking = false; // the pointer's leaving is being watched
    HWND focusBefore = nullptr; // where the keyboard was before a text field took it
    Buttons held = 0; // mouse buttons held in our window

    ~State()
    {
        closing = true;
        tooltip.reset();
        if (hwnd && ! destroyed) DestroyWindow (hwnd);
        win32::releaseWindowClass (kFrameClass);
    }

    static LRESULT CALLBACK proc (HWND hwnd, UINT msg, WPARAM w, LPARAM l);
    LRESULT handle (UINT msg, WPARAM w, LPARAM l);
    void mouseButton (Point p, Buttons button, bool down);
    void dispatch (const Input& in);
};

LRESULT CALLBACK Win32Window::State::proc (HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    win32::noteSelf (hwnd, msg, l);
    auto* self = win32::windowSelf<State> (hwnd);
    if (self == nullptr || self->hwnd != hwnd || self->closing) return DefWindowProcW (hwnd, msg, w, l);
    return self->handle (msg, w, l);
}

void Win32Window::State::mouseButton (Point p, Buttons button, bool down)
{
    const Buttons mods = win32::mouseModifiersNow();
    if (down)
    {
        // Dragging goes on outside the window; the keyboard focus stays where it is.
        if (held == 0) SetCapture (hwnd);
        held |= button;
        inputs.push_back ({ Input::down, p, button | mods, std::uint32_t (GetMessageTime()) | 1u, 0, {} });
    }
    else
    {
        held &= ~button;
        if (held == 0 && GetCapture() == hwnd) ReleaseCapture();
        inputs.push_back ({ Input::up, p, button | mods, 0, 0, {} });
    }
}

void Win32Window::State::dispatch (const Input& in)
{
    switch (in.kind)
    {
        case Input::down: frame->dispatchMouseDown (in.where, in.buttons, in.time); break;
        case Input::up: frame->dispatchMouseUp (in.where, in.buttons); break;
        case Input::moved: frame->dispatchMouseMoved (in.where, in.buttons); break;
        case Input::wheel: frame->dispatchWheel (in.where, in.distance, in.buttons); break;
        case Input::key: frame->dispatchKeyDown (in.keyCode); break;
        case Input::exited: frame->dispatchMouseExited(); break;
        case Input::keyboardLost: frame->keyboardTakenAway(); break;
    }
}

LRESULT Win32Window::State::handle (UINT msg, WPARAM w, LPARAM l)
{
    switch (msg)
    {
        case WM_PAINT: surface->paint (hwnd); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: mouseButton (win32::pointFromLParam (l), mouse::left, true); return 0;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: mouseButton (win32::pointFromLParam (l), mouse::right, true); return 0;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: mouseButton (win32::pointFromLParam (l), mouse::middle, true); return 0;
        case WM_LBUTTONUP: mouseButton (win32::pointFromLParam (l), mouse::left, false); return 0;
        case WM_RBUTTONUP: mouseButton (win32::pointFromLParam (l), mouse::right, false); return 0;
        case WM_MBUTTONUP: mouseButton (win32::pointFromLParam (l), mouse::middle, false); return 0;
        case WM_CAPTURECHANGED:
            // Another window took the pointer during a drag: the press ends there.
            if (held != 0 && reinterpret_cast<HWND> (l) != hwnd)
            {
                POINT p;
                GetCursorPos (&p);
                ScreenToClient (hwnd, &p);
                inputs.push_back ({ Input::up, { p.x, p.y }, held, 0, 0, {} });
                held = 0;
            }
            return 0;
        case WM_MOUSEMOVE:
            if (! tracking)
            {
                TRACKMOUSEEVENT t {};
                t.cbSize = sizeof (t);
                t.dwFlags = TME_LEAVE;
                t.hwndTrack = hwnd;
                tracking = TrackMouseEvent (&t) != FALSE;
            }
            // Only the latest position of a burst of moves matters.
            if (! inputs.empty() && inputs.back().kind == Input::moved) inputs.pop_back();
            inputs.push_back ({ Input::moved, win32::pointFromLParam (l), win32::buttonsFromWParam (w), 0, 0, {} });
            return 0;
        case WM_MOUSELEAVE:
            tracking = false;
            inputs.push_back ({ Input::exited, {}, 0, 0, 0, {} });
            return 0;
        case WM_MOUSEWHEEL:
        {
            // The wheel's point is the screen's.
            POINT p { win32::pointFromLParam (l).x, win32::pointFromLParam (l).y };
            ScreenToClient (hwnd, &p);
            const float steps = float (GET_WHEEL_DELTA_WPARAM (w)) / float (WHEEL_DELTA);
            const Buttons mods = win32::buttonsFromWParam (GET_KEYSTATE_WPARAM (w)) & mouse::modifiers;
            inputs.push_back ({ Input::wheel, { p.x, p.y }, mods, 0, steps, {} });
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_CHAR:
            if (keyboardTaken)
            {
                if (const auto key = win32::keyFromMessage (msg, w)) inputs.push_back ({ Input::key, {}, 0, 0, 0, *key });
                if (msg != WM_SYSKEYDOWN) return 0;
            }
            break;
        case WM_KILLFOCUS:
            // The user put the keyboard elsewhere while a text field edited:
            // the edit ends there, and the keyboard is not taken back.
            if (keyboardTaken)
            {
                keyboardTaken = false;
                inputs.push_back ({ Input::keyboardLost, {}, 0, 0, 0, {} });
            }
            return 0;
        case WM_DESTROY: destroyed = true; return 0;
        case WM_NCDESTROY: SetWindowLongPtrW (hwnd, GWLP_USERDATA, 0); break;
        default: break;
    }
    return DefWindowProcW (hwnd, msg, w, l);
}

std::unique_ptr<Win32Window> Win32Window::create (Frame& frame, void* parentHandle, std::string* error)
{
    const HWND parent = static_cast<HWND> (parentHandle);
    if (parent == nullptr || ! IsWindow (parent))
    {
        if (error) *error = "the parent window does not exist";
        return nullptr;
    }
    auto st = std::make_unique<State>();
    st->frame = &frame;
    st->parent = parent;
    st->surface = std::make_unique<win32::Surface> (frame.getWidth(), frame.getHeight());
    st->hwnd = win32::createWindow (kFrameClass, &State::proc, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                                    Rect::fromSize (0, 0, frame.getWidth(), frame.getHeight()), parent, L"KELVOR",
                                    st.get());
    if (st->hwnd == nullptr)
    {
        if (error) *error = "the editor's window cannot be created (error " + std::to_string (GetLastError()) + ")";
        return nullptr;
    }
    return std::unique_ptr<Win32Window> (new Win32Window (std::move (st)));
}

Win32Window::Win32Window (std::unique_ptr<State> s) : st (std::move (s)) {}

Win32Window::~Win32Window()
{
    if (st->keyboardTaken) releaseKeyboardFocus();
}

void* Win32Window::windowHandle() const noexcept
{
    return st->hwnd;
}

bool Win32Window::isGone() const noexcept
{
    return st->destroyed;
}

void Win32Window::pumpEvents()
{
    // The host's message loop delivered the window's messages; the frame
    // hears their input now, in its idle.
    std::vector<State::Input> pending;
    pending.swap (st->inputs);
    for (const State::Input& in : pending)
        if (! st->destroyed) st->dispatch (in);
}

void Win32Window::pumpEventsWhileAsking()
{
    // While the editor asks, its controls take no input (a press and its
    // release are both dropped); the keyboard's loss still ends an edit.
    std::vector<State::Input> pending;
    pending.swap (st->inputs);
    for (const State::Input& in : pending)
        if (in.kind == State::Input::keyboardLost && ! st->destroyed) st->dispatch (in);
}

void Win32Window::paint (const std::vector<Rect>& areas)
{
    if (st->destroyed) return;
    {
        DrawContext dc (st->surface->bitmap());
        for (const Rect& r : areas)
            st->frame->drawArea (dc, r);
    }
    for (const Rect& r : areas)
        win32::Surface::show (st->hwnd, r, false);
    UpdateWindow (st->hwnd);
}

Point Win32Window::mousePosition() const
{
    POINT p;
    if (st->destroyed || ! GetCursorPos (&p) || ! ScreenToClient (st->hwnd, &p)) return { -1, -1 };
    return { p.x, p.y };
}

bool Win32Window::hasPointer() const
{
    POINT p;
    if (st->destroyed || ! GetCursorPos (&p)) return false;
    return WindowFromPoint (p) == st->hwnd;
}

bool Win32Window::isKeyDown (VirtualKey key) const
{
    const int vk = win32::win32KeyOf (key);
    return vk != 0 && keyHeld (vk);
}

bool Win32Window::isActive() const
{
    if (st->destroyed) return false;
    // The top-level window: up the parents while a window has the child style.
    HWND top = st->hwnd;
    for (int guard = 0; guard < 64 && (GetWindowLongW (top, GWL_STYLE) & WS_CHILD) != 0; ++guard)
    {
        const HWND up = GetParent (top);
        if (up == nullptr) break;
        top = up;
    }
    return GetActiveWindow() == top && GetForegroundWindow() == top;
}

void Win32Window::takeKeyboardFocus()
{
    if (st->destroyed || st->keyboardTaken || ! IsWindowVisible (st->hwnd)) return;
    st->focusBefore = GetFocus();
    st->keyboardTaken = true;
    SetFocus (st->hwnd);
}

void Win32Window::releaseKeyboardFocus()
{
    if (st->destroyed || ! st->keyboardTaken) return;
    st->keyboardTaken = false;
    if (GetFocus() != st->hwnd) return; // the keyboard went elsewhere meanwhile: it stays there
    // Back to the window that had it, else to the host's window we lie in.
    const HWND target = st->focusBefore && IsWindow (st->focusBefore) && IsWindowVisible (st->focusBefore)
                            ? st->focusBefore
                            : st->parent;
    SetFocus (target);
}

void Win32Window::showTooltip (const std::string& text, Point where)
{
    hideTooltip();
    if (st->destroyed || text.empty()) return;
    const auto picture = drawTooltip (text);
    const int w = picture->width(), h = picture->height();
    const Point at = toScreen (st->hwnd, where);
    const Rect screen = workAreaOf (st->hwnd);
    Rect r = Rect::fromSize (std::min (at.x + 12, screen.right - w), at.y + 20, w, h);
    if (r.bottom > screen.bottom) r = r.translated (0, -h - 26);
    st->tooltip = std::make_unique<PopupWindow> (r, PopupWindow::Input::passesThrough);
    {
        DrawContext dc (st->tooltip->surface.bitmap());
        dc.drawBitmap (*picture, picture->bounds());
    }
    st->tooltip->show();
}

void Win32Window::hideTooltip()
{
    st->tooltip.reset();
}

std::optional<MenuChoice> Win32Window::runPopupMenu (OptionMenu& menu, Point where, const MenuStyle& style)
{
    if (st->destroyed) return std::nullopt;
    hideTooltip();
    MenuPopup popup (menu, toScreen (st->hwnd, where), workAreaOf (st->hwnd), style);

    std::vector<MenuEvent> events;
    MenuLevelWindows<PopupWindow> windows;
    auto sync = [&] {
        windows.sync (
            popup, [&] (const Rect& bounds) { return std::make_unique<PopupWindow> (bounds, PopupWindow::Input::takes, &events); },
            [&] (PopupWindow& w, std::size_t level) {
                {
                    DrawContext dc (w.surface.bitmap());
                    popup.drawLevel (dc, level);
                }
                w.show();
            });
    };
    sync();
    if (windows.size() == 0 || windows[0].hwnd == nullptr) return std::nullopt;
    // Every pointer event comes to the first level, so a click elsewhere closes the menu.
    SetCapture (windows[0].hwnd);

    std::array<bool, kMenuKeys.size()> wasDown {};
    for (std::size_t k = 0; k < kMenuKeys.size(); ++k)
        wasDown[k] = keyHeld (kMenuKeys[k].first); // a key held when the menu opened does not act
    unsigned seen = popup.changeCount();
    while (! popup.isDone())
    {
        std::vector<MenuEvent> pending;
        pending.swap (events);
        for (const MenuEvent& e : pending)
        {
            switch (e.kind)
            {
                case MenuEvent::move: popup.pointerMoved (e.where); break;
                case MenuEvent::press: popup.pointerPressed (e.where); break;
                case MenuEvent::release: popup.pointerReleased (e.where); break;
                case MenuEvent::lost: popup.cancel(); break;
            }
            if (popup.isDone()) break;
        }
        for (std::size_t k = 0; k < kMenuKeys.size() && ! popup.isDone(); ++k)
        {
            const bool down = keyHeld (kMenuKeys[k].first);
            if (down && ! wasDown[k]) popup.key (KeyCode { 0, static_cast<unsigned char> (kMenuKeys[k].second), 0 });
            wasDown[k] = down;
        }
        if (st->destroyed) popup.cancel();
        if (popup.isDone()) break;
        if (popup.changeCount() != seen)
        {
            seen = popup.changeCount();
            sync();
        }
        if (! events.empty()) continue;
        // Inside the editor's task the host's thread goes on meanwhile;
        // the window closing ends the menu without a choice.
        if (! sys::waitForUser (30)) popup.cancel();
    }
    if (windows.size() > 0 && GetCapture() == windows[0].hwnd) ReleaseCapture();
    windows.clear();
    return popup.result();
}
} // namespace gui

namespace gui
{
std::unique_ptr<PlatformWindow> makeDesktopWindow (Frame& frame, void* parent, std::string* error)
{
    return Win32Window::create (frame, parent, error);
}
} // namespace gui
