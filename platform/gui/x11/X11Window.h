#pragma once
// gui::X11Window: the X11 back end of a frame. The frame's window is a child
// of the host's window (the parent handed to the editor's open), on an X
// connection of its own. Nothing runs on another thread: events are read when
// the frame's idle pumps them, on the host's user-interface thread. Pop-up
// menus are override-redirect windows that grab pointer and keyboard while
// open; tool-tips are small override-redirect windows that let the pointer
// through to the controls below them. Every entry point runs its X requests
// under an x11::ErrorTrap, so an X error (such as a request on a window the
// host destroyed) never reaches the host's error handler.

#include "gui/PlatformWindow.h"

#include <memory>
#include <string>

union _XEvent;

namespace gui
{
class Frame;

class X11Window final : public PlatformWindow
{
public:
    /// Opens a connection to the display (DISPLAY) and creates the frame's
    /// window inside `parent`. Null, with a reason in `error`, when the
    /// display or the parent window is not there.
    static std::unique_ptr<X11Window> create (Frame& frame, unsigned long parent, std::string* error = nullptr);
    ~X11Window() override;

    /// The X11 window id of the frame's window.
    unsigned long windowId() const noexcept;
    /// Whether the frame's window no longer exists: the host destroyed its
    /// window (and so ours) first. Nothing is asked of the X server about it
    /// any more then.
    bool isGone() const noexcept;

    void pumpEvents() override;
    void pumpEventsWhileAsking() override;
    void paint (const std::vector<Rect>& areas) override;
    Point mousePosition() const override;
    bool hasPointer() const override;
    std::optional<MenuChoice> runPopupMenu (OptionMenu& menu, Point where, const MenuStyle& style) override;
    void showTooltip (const std::string& text, Point where) override;
    void hideTooltip() override;
    bool isKeyDown (VirtualKey key) const override;
    bool takeKeyPress (VirtualKey key) override;
    bool isActive() const override;
    void takeKeyboardFocus() override;
    void releaseKeyboardFocus() override;

    struct State;

private:
    X11Window (Frame& frame, std::unique_ptr<State> state);
    /// Handles the pending events; without `takeInput` (while the editor
    /// asks) clicks, moves and keys are dropped.
    void pump (bool takeInput);
    void dispatchInput (::_XEvent& e);
    Frame& frame;
    std::unique_ptr<State> st;
};
} // namespace gui
