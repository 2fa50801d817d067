#include "gui/LinearDrag.h"

namespace gui
{
void LinearDrag::begin (Point a, float startValue, Buttons buttons) noexcept
{
    active = true;
    anchor = a;
    last = { -1, -1 };
    start = startValue;
    step = stepFor (buttons);
    lastDistance = 0;
}

float LinearDrag::valueAt (Point p, Buttons buttons) noexcept
{
    last = p;
    const float d = float (distance (p));
    const float s = stepFor (buttons);
    // value = step·d + start. When the step changes, the start moves so that
    // the value at the last point stays: the pixels since then go at the new step.
    if (s != step)
    {
        start += (step - s) * lastDistance;
        step = s;
    }
    lastDistance = d;
    return s * d + start;
}
} // namespace gui
