#pragma once
// gui::View: a rectangle of the frame that draws itself and may take mouse,
// wheel and key input. Views are owned by whoever creates them (the editor);
// a frame only lists them, and a view that is destroyed leaves its frame.
//
// Threads: setDirty may be called from any thread (it only stores a flag);
// everything else runs on the user-interface thread.

#include "gui/Events.h"
#include "gui/Geometry.h"

#include <atomic>
#include <string>

namespace gui
{
class DrawContext;
class Frame;

class View
{
public:
    explicit View (const Rect& size);
    virtual ~View();
    View (const View&) = delete;
    View& operator= (const View&) = delete;

    const Rect& getRect() const noexcept { return rect; }
    /// Moves or resizes the view; both the old and the new area are redrawn.
    void setRect (const Rect& r);
    int getWidth() const noexcept { return rect.width(); }
    int getHeight() const noexcept { return rect.height(); }

    /// Draws the view; the context is clipped to the area being redrawn.
    virtual void draw (DrawContext&) {}
    /// Points are frame coordinates.
    virtual MouseResult onMouseDown (Point, Buttons) { return MouseResult::notHandled; }
    virtual MouseResult onMouseUp (Point, Buttons) { return MouseResult::notHandled; }
    virtual MouseResult onMouseMoved (Point, Buttons) { return MouseResult::notHandled; }
    /// distance: +1 per notch away from the user (wheel up), -1 towards.
    virtual bool onWheel (Point, float /*distance*/, Buttons) { return false; }
    /// Keys arrive while the view has the frame's keyboard focus.
    virtual bool onKeyDown (const KeyCode&) { return false; }
    virtual void focusGained() {}
    virtual void focusLost() {}
    /// The view was taken off its frame while it held the mouse (a press
    /// whose release it will not see): it ends its gesture without acting.
    virtual void mouseCaptureLost() {}
    /// Whether the point hits the view (the frame asks before giving it a click).
    virtual bool hitTest (Point p) const { return rect.contains (p); }

    void setDirty (bool dirty = true) noexcept { dirtyFlag.store (dirty, std::memory_order_relaxed); }
    bool isDirty() const noexcept { return dirtyFlag.load (std::memory_order_relaxed); }

    void setVisible (bool v);
    bool isVisible() const noexcept { return visible; }
    void setMouseEnabled (bool e) noexcept { mouseEnabled = e; }
    bool getMouseEnabled() const noexcept { return mouseEnabled; }

    /// The text the frame's tool-tip support shows while the pointer rests here.
    void setTooltipText (std::string text) { tooltip = std::move (text); }
    const std::string& getTooltipText() const noexcept { return tooltip; }

    /// The frame that lists this view, or null.
    Frame* getFrame() const noexcept { return frame; }

private:
    friend class Frame;

    Rect rect;
    Frame* frame = nullptr;
    std::atomic<bool> dirtyFlag { true };
    bool visible = true;
    bool mouseEnabled = true;
    std::string tooltip;
};
} // namespace gui
