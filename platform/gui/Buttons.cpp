/*
 * Draws the two bitmap buttons and runs their mouse handling through Control's edit-gesture and
 * listener calls. KickButton keeps pressed and pointerInside between down, move and up: down
 * begins an edit and reports the maximum, up reports the minimum and ends the edit, and a lost
 * capture resets without notifying. OnOffButton finishes a whole click in onMouseDown and answers
 * handledNoFurtherEvents.
 */
#include "gui/Buttons.h"

#include "gui/DrawContext.h"

#include <cmath>

namespace gui
{
void drawTwoState (DrawContext& dc, const Bitmap& bitmap, const Rect& r, bool on)
{
    // With an odd bitmap height the last row is never shown. Example: height 41 gives half 20, and
    // the "on" image is rows 20..39.
    const int half = bitmap.height() / 2;
    const Rect dest = Rect::fromSize (r.left, r.top, std::min (r.width(), bitmap.width()), std::min (r.height(), half));
    dc.drawBitmap (bitmap, dest, { 0, on ? half : 0 });
}

void KickButton::draw (DrawContext& dc)
{
    if (background)
        drawTwoState (dc, *background, getRect(), pressed && pointerInside);
}

MouseResult KickButton::onMouseDown (Point p, Buttons buttons)
{
    // A press without the left button is left to other handlers and starts nothing.
    if (! (buttons & mouse::left))
        return MouseResult::notHandled;
    pressed = true;
    // The press point decides the first image, because draw shows "on" only while inside.
    pointerInside = getRect().contains (p);
    beginEdit();
    setValue (getMax());
    notifyValueChanged();
    setDirty();
    return MouseResult::handled;
}

MouseResult KickButton::onMouseMoved (Point p, Buttons)
{
    if (! pressed) return MouseResult::notHandled;
    const bool inside = getRect().contains (p);
    // Redraws only when the pointer crosses the button's edge, not on every move.
    if (inside != pointerInside)
    {
        pointerInside = inside;
        setDirty();
    }
    return MouseResult::handled;
}

MouseResult KickButton::onMouseUp (Point, Buttons)
{
    if (! pressed) return MouseResult::notHandled;
    pressed = false;
    pointerInside = false;
    // The minimum is reported even when the release happens outside the button.
    setValue (getMin());
    setDirty();
    notifyValueChanged();
    endEdit();
    return MouseResult::handled;
}

void KickButton::mouseCaptureLost()
{
    if (! pressed) return;
    pressed = false;
    pointerInside = false;
    setValue (getMin());
    setDirty();
    endEdit();
}

OnOffButton::OnOffButton (const Rect& size, ControlListener* listener, int tag, std::shared_ptr<Bitmap> bg)
    : Control (size, listener, tag, std::move (bg))
{
    setDefaultValue (0.0f);
}

void OnOffButton::draw (DrawContext& dc)
{
    if (background)
        drawTwoState (dc, *background, getRect(), getValue() >= getMax());
}

MouseResult OnOffButton::onMouseDown (Point, Buttons buttons)
{
    // A disabled button still swallows the click.
    if (! getMouseEnabled())
        return MouseResult::handledNoFurtherEvents;
    if ((buttons & mouse::modifiers) && listenerTookModifierClick (buttons))
        return MouseResult::handledNoFurtherEvents;
    beginEdit();
    // A value at or above the maximum goes to the minimum; any other value, including one between
    // min and max, goes to the maximum.
    setValue (getValue() >= getMax() ? getMin() : getMax());
    notifyValueChanged();
    endEdit();
    return MouseResult::handledNoFurtherEvents;
}
} // namespace gui
