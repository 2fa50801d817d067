/*
 * Maps the control's normalized value to one frame of a vertical film strip and turns vertical
 * drags and wheel notches into value changes. A drag keeps an anchor point and value, taken again
 * when shift toggles; a change is reported only if the value moved, inside a beginEdit/endEdit
 * pair.
 */
#include "gui/AnimKnob.h"

#include "gui/DrawContext.h"

#include <algorithm>

namespace gui
{
AnimKnob::AnimKnob (const Rect& size, ControlListener* listener, int tag, std::shared_ptr<Bitmap> strip, int frameCount)
    : Control (size, listener, tag, std::move (strip)), frames (std::max (frameCount, 1))
{
}

int AnimKnob::getFrameHeight() const noexcept
{
    // Integer division: a 300-pixel strip of 4 frames gives 75; with no background the height is
    // 0.
    return background ? background->height() / frames : 0;
}

int AnimKnob::frameForValue() const noexcept
{
    float v = getValueNormalized();
    if (inverseBitmap) v = 1.0f - v;
    // With 5 frames, v 0.6 gives int(4 × 0.6) = 2; the clamp keeps out-of-range values on the
    // strip.
    return std::clamp (int (float (frames - 1) * v), 0, frames - 1);
}

void AnimKnob::draw (DrawContext& dc)
{
    if (! background) return;
    const int fh = getFrameHeight();
    const Rect& r = getRect();
    // Drawn no wider than the strip and no taller than one frame.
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
    dragging = true;
    anchor = p;
    anchorValue = getValue();
    anchorFine = (buttons & mouse::shift) != 0;
    return MouseResult::handled;
}

MouseResult AnimKnob::onMouseMoved (Point p, Buttons buttons)
{
    if (! dragging || ! (buttons & mouse::left))
        return dragging ? MouseResult::handled : MouseResult::notHandled;
    const bool fine = (buttons & mouse::shift) != 0;
    if (fine != anchorFine)
    {
        // Re-anchor so the value stays continuous when shift changes mid-drag.
        anchor = p;
        anchorValue = getValue();
        anchorFine = fine;
    }
    // A range of 0 to 1 gives 1/200 = 0.005 per pixel, 0.0005 with shift.
    const float perPixel = (getMax() - getMin()) / float (pixelsForRange * (fine ? fineFactor : 1));
    const float before = getValue();
    // Moving up (smaller y) raises the value.
    setValue (anchorValue + float (anchor.y - p.y) * perPixel);
    if (getValue() != before)
        notifyValueChanged();
    return MouseResult::handled;
}

MouseResult AnimKnob::onMouseUp (Point, Buttons)
{
    if (! dragging) return MouseResult::notHandled;
    dragging = false;
    endEdit();
    return MouseResult::handled;
}

bool AnimKnob::onWheel (Point, float distance, Buttons buttons)
{
    if (! getMouseEnabled()) return false;
    // For a range of 0 to 1 a notch moves 0.1, or 0.01 with shift.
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
