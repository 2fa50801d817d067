#pragma once
// gui::LinearDrag: a value dragged along one axis, anchored at the press. Each
// pixel away from the anchor moves the value by a coarse step, or by a fine
// step while shift is held. When shift is pressed or released during the drag
// the start value is re-anchored at the last point handled, so the value stays
// continuous and only the pixels moved since then go at the new rate. The
// caller clamps the result.

#include "gui/Events.h"
#include "gui/Geometry.h"

namespace gui
{
class LinearDrag
{
public:
    enum class Axis
    {
        vertical,  ///< upwards is positive
        horizontal ///< to the right is positive
    };

    LinearDrag (Axis axis, float coarseStep, float fineStep) noexcept : axis (axis), coarse (coarseStep), fine (fineStep) {}

    void setSteps (float coarseStep, float fineStep) noexcept
    {
        coarse = coarseStep;
        fine = fineStep;
    }

    /// Starts at `anchor` with the value `startValue`.
    void begin (Point anchor, float startValue, Buttons buttons) noexcept;
    /// The value for a pointer position (not clamped).
    float valueAt (Point p, Buttons buttons) noexcept;
    /// Whether the point differs from the last one handled (the first always does).
    bool isNewPoint (Point p) const noexcept { return p != last; }
    void end() noexcept { active = false; }
    bool isActive() const noexcept { return active; }

private:
    float stepFor (Buttons buttons) const noexcept { return (buttons & mouse::shift) ? fine : coarse; }
    int distance (Point p) const noexcept { return axis == Axis::vertical ? anchor.y - p.y : p.x - anchor.x; }

    Axis axis;
    float coarse;
    float fine;
    bool active = false;
    Point anchor;
    Point last { -1, -1 };
    float start = 0.0f;
    float step = 0.0f;
    float lastDistance = 0.0f;
};
} // namespace gui
