#pragma once
// gui::PlatformWindow: what a frame needs from a window system. Two back ends
// implement it: X11Window (a child of the host's window) and OffscreenWindow
// (an image that tests drive with synthetic events).

#include "gui/Events.h"
#include "gui/Geometry.h"
#include "gui/MenuPopup.h"

#include <optional>
#include <string>
#include <vector>

namespace gui
{
class PlatformWindow
{
public:
    virtual ~PlatformWindow() = default;

    /// Handles the window system's pending events (called from the frame's idle).
    virtual void pumpEvents() {}
    /// Redraws these frame areas (the back end calls Frame::drawArea for each) and shows them.
    virtual void paint (const std::vector<Rect>& areas) = 0;
    /// The pointer position in frame coordinates (may lie outside the frame).
    virtual Point mousePosition() const = 0;
    /// Whether the pointer is in the window itself, not over another window
    /// that covers it (tool-tips show only then).
    virtual bool hasPointer() const { return true; }
    /// Shows a pop-up menu at a frame point and returns when it closes (inside
    /// a sys::PausableTask the task pauses while the menu waits for the user).
    virtual std::optional<MenuChoice> runPopupMenu (OptionMenu& menu, Point where, const MenuStyle& style) = 0;
    virtual void showTooltip (const std::string& text, Point where) = 0;
    virtual void hideTooltip() = 0;
    /// Whether a key is held down right now (polled keyboard state).
    virtual bool isKeyDown (VirtualKey key) const = 0;
    /// Whether the key went down since the last time this was asked for it
    /// (a tap shorter than the time between two looks at the keyboard),
    /// wherever the keyboard focus is. Asking forgets it.
    virtual bool takeKeyPress (VirtualKey /*key*/) { return false; }
    /// Whether the window's top-level window is the active, focused one.
    virtual bool isActive() const = 0;
    /// A text field starts editing: the window takes the keyboard (it hears
    /// no keys otherwise, so the host keeps them).
    virtual void takeKeyboardFocus() {}
    /// The edit ended: the keyboard goes back to the window that had it.
    virtual void releaseKeyboardFocus() {}
    /// While the user answers a question of the editor (a menu or dialog
    /// waits in a paused task): keeps the window drawn, takes no input.
    virtual void pumpEventsWhileAsking() {}
};
} // namespace gui
