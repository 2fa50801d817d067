/*
 * Keeps a control's clamped atomic value and passes user actions on to the listener and the frame.
 * beginEdit and endEdit count nesting in editDepth, so only the outermost pair reaches them.
 * setValue only stores and redraws, so code that reacts to the user calls notifyValueChanged
 * itself.
 */
#include "gui/Control.h"

#include "gui/Frame.h"

#include <algorithm>

namespace gui
{
Control::Control (const Rect& size, ControlListener* l, int t, std::shared_ptr<Bitmap> bg)
    : View (size), background (std::move (bg)), tag (t), listener (l)
{
}

void Control::setValue (float v)
{
    // Min and max may be set in either order, and std::clamp needs lo <= hi.
    const float lo = std::min (minValue, maxValue), hi = std::max (minValue, maxValue);
    v = std::clamp (v, lo, hi);
    // Stores and compares in one atomic step; a redraw is requested only when the value really
    // changed.
    if (value.exchange (v, std::memory_order_relaxed) != v)
        valueNeedsDrawing();
}

float Control::getValueNormalized() const noexcept
{
    const float range = maxValue - minValue;
    // A zero range would divide by zero. With min above max the mapping reverses: min 1, max 0,
    // value 0.25 gives 0.75.
    if (range == 0.0f) return 0.0f;
    return std::clamp ((getValue() - minValue) / range, 0.0f, 1.0f);
}

void Control::setBackground (std::shared_ptr<Bitmap> bitmap)
{
    background = std::move (bitmap);
    setDirty();
}

void Control::notifyValueChanged()
{
    if (listener != nullptr)
        listener->valueChanged (this);
}

void Control::beginEdit()
{
    if (editDepth++ > 0) return;
    if (listener != nullptr)
        listener->controlBeginEdit (this);
    if (Frame* f = getFrame())
        f->beginEdit (tag);
}

void Control::endEdit()
{
    // An endEdit with no open gesture is ignored, so depth never drops below zero.
    if (editDepth == 0 || --editDepth > 0) return;
    if (listener != nullptr)
        listener->controlEndEdit (this);
    if (Frame* f = getFrame())
        f->endEdit (tag);
}

bool Control::listenerTookModifierClick (Buttons buttons)
{
    return listener != nullptr && listener->controlModifierClicked (this, buttons) != 0;
}

bool Control::checkDefaultValue (Buttons buttons)
{
    // This must match exactly: an extra modifier such as shift, or another button, does not count.
    if (buttons != (mouse::left | mouse::control))
        return false;
    beginEdit();
    const float before = getValue();
    setValue (defaultValue);
    // The listener hears of a change only when the value moved, but the gesture always begins and
    // ends.
    if (getValue() != before)
        notifyValueChanged();
    endEdit();
    return true;
}
} // namespace gui
