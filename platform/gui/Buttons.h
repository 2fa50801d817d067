#pragma once
// The two bitmap buttons of the toolkit. Both use a two-state bitmap: two
// images of half the bitmap's height stacked vertically, the upper one for
// "off" (value below the maximum), the lower one for "on".

#include "gui/Control.h"

namespace gui
{
/// Momentary button: reports the maximum on press and the minimum once on
/// release (also when the pointer left the button meanwhile). While held, it
/// shows its lower image only while the pointer is over it. Without a bitmap
/// it is an invisible clickable area.
class KickButton : public Control
{
public:
    using Control::Control;

    void draw (DrawContext&) override;
    MouseResult onMouseDown (Point, Buttons) override;
    MouseResult onMouseMoved (Point, Buttons) override;
    MouseResult onMouseUp (Point, Buttons) override;
    /// Taken off the frame while held: released without telling the listener.
    void mouseCaptureLost() override;

private:
    bool pressed = false;
    bool pointerInside = false;
};

/// Two-state switch: a click toggles between minimum and maximum and tells the
/// listener, inside one edit gesture. A click with a modifier key is offered
/// to the listener's modifier-click hook first.
class OnOffButton : public Control
{
public:
    OnOffButton (const Rect& size, ControlListener* listener = nullptr, int tag = -1,
                 std::shared_ptr<Bitmap> background = nullptr);

    /// Lower image when the value has reached the maximum, upper image otherwise.
    void draw (DrawContext&) override;
    MouseResult onMouseDown (Point, Buttons) override;
};

/// Draws the upper (on = false) or lower (on = true) half of a two-state
/// bitmap at the top left of `r`, cut to r's size.
void drawTwoState (DrawContext& dc, const Bitmap& bitmap, const Rect& r, bool on);
} // namespace gui
