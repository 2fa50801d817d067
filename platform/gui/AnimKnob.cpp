/*
 * Draws a knob as one frame of a vertical bitmap strip chosen from the normalized value, and edits
 * the value by dragging or with the wheel. A drag runs from mouse down (beginEdit, then start of
 * the drag helper) through moves to endEdit on mouse up or on lost capture. The wheel brackets its
 * single change with beginEdit and endEdit.
 */
#include "gui/AnimKnob.h"

#include "gui/DrawContext.h"

#include <algorithm>

namespace gui
{
// frames is at least 1, so the frame-height division never divides by zero.
AnimKnob::AnimKnob (const Rect& size, ControlListener* listener, int tag, std::shared_ptr<Bitmap> strip, int frameCount)
    : Control (size, listener, tag, std::move (strip)), frames (std::max (frameCount, 1))
{
}

int AnimKnob::getFrameHeight() const noexcept
{
    return background ? background->height() / frames : 0;
}

int AnimKnob::frameForValue() const noexcept
{
    float v = getValueNormalized();
    if (inverseBitmap) v = 1.0f - v;
    // Example: with 31 frames a value of 0.5 gives frame 15; the product is truncated, and
    // clamping keeps any value on a real frame.
    return std::clamp (int (float (frames - 1) * v), 0, frames - 1);
}

void AnimKnob::draw (DrawContext& dc)
{
    if (! background) return;
    const int fh = getFrameHeight();
    const Rect& r = getRect();
    // Width and height are limited to the bitmap and to one frame, so the neighbouring frame never
    // shows.
    const Rect dest = Rect::fromSize (r.left, r.top, std::min (r.width(), background->width()), std::min (r.height(), fh));
    dc.drawBitmap (*background, dest, { 0, frameForValue() * fh });
}

MouseResult AnimKnob::onMouseDown (Point p, Buttons buttons)
{
    if (! (buttons & mouse::left) || ! getMouseEnabled())
        return MouseResult::notHandled;
    if (checkDefaultValue (buttons))
        return MouseResult::handledNoFurtherEvents;
    beginEdit();
    startDrag (p, buttons);
    return MouseResult::handled;
}

void AnimKnob::setDragSteps() noexcept
{
    const float range = getMax() - getMin();
    // Covering the full range takes pixelsForRange pixels, or fineFactor times as many with the
    // finer step.
    drag.setSteps (range / float (pixelsForRange), range / float (pixelsForRange * fineFactor));
}

void AnimKnob::startDrag (Point p, Buttons buttons)
{
    setDragSteps();
    drag.begin (p, getValue(), buttons);
    // Calling the move handler at once applies the press point; the left button is added so that
    // the call is not ignored.
    onMouseMoved (p, buttons | mouse::left);
}

MouseResult AnimKnob::onMouseMoved (Point p, Buttons buttons)
{
    if (! drag.isActive())
        return MouseResult::notHandled;
    if (! (buttons & mouse::left) || ! drag.isNewPoint (p))
        return MouseResult::handled;
    const float before = getValue();
    setValue (drag.valueAt (p, buttons));
    // Listeners are told only when the value actually changed.
    if (getValue() != before)
        notifyValueChanged();
    return MouseResult::handled;
}

MouseResult AnimKnob::onMouseUp (Point, Buttons)
{
    if (! drag.isActive()) return MouseResult::notHandled;
    drag.end();
    endEdit();
    setDirty();
    return MouseResult::handled;
}

void AnimKnob::mouseCaptureLost()
{
    if (! drag.isActive()) return;
    drag.end();
    endEdit();
}

bool AnimKnob::onWheel (Point, float distance, Buttons buttons)
{
    if (! getMouseEnabled()) return false;
    // Example: for a range of 0..1, a distance of 1 moves the value by 0.1, or by 0.01 with shift.
    const float step = (getMax() - getMin()) * ((buttons & mouse::shift) ? 0.01f : 0.1f);
    const float before = getValue();
    beginEdit();
    setValue (before + distance * step);
    if (getValue() != before)
        notifyValueChanged();
    endEdit();
    return true;
}
} // namespace gui
