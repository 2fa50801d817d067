#pragma once
// gui::Win32Window: the Win32 back end of a frame. The frame's window is a
// child of the host's window (the HWND handed to the editor's open), drawn
// from a cairo bitmap that WM_PAINT copies to the window, so the pixels are
// the same as on Linux. The host's own message loop delivers the window's
// messages, on the host's user-interface thread. A click never takes the
// keyboard focus from the host: only a text field that starts editing takes
// it, and gives it back when the edit ends. Pop-up menus are our own drawn
// menus in WS_POPUP windows, one per open level; tool-tips are small
// WS_POPUP windows that let the pointer through to the controls below.

#include "gui/PlatformWindow.h"

#include <memory>
#include <string>

namespace gui
{
class Frame;

class Win32Window final : public PlatformWindow
{
public:
    /// Creates the frame's window inside `parent` (an HWND). Null, with a
    /// reason in `error`, when the parent window is not there.
    static std::unique_ptr<Win32Window> create (Frame& frame, void* parent, std::string* error = nullptr);
    ~Win32Window() override;

    /// The frame's window (an HWND).
    void* windowHandle() const noexcept;
    /// Whether the host destroyed the frame's window (with its own) first.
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
    bool isActive() const override;
    void takeKeyboardFocus() override;
    void releaseKeyboardFocus() override;

    struct State;

private:
    explicit Win32Window (std::unique_ptr<State> state);
    std::unique_ptr<State> st;
};
} // namespace gui
