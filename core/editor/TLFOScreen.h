#pragma once
// TLFOScreen: the small square display of the lazy modulator. It draws one
// cycle of the shape the engine plays for the chosen "Disrupt Lazy Mode" —
// from the point where a restart begins it, moved by the "Disrupt Lazy Mode
// Phase" (slot 13); bottom is the left limit, top the right one — and a
// vertical line at the pan position (slot 3). It is also a control for the
// phase: a horizontal drag (200 pixels for the range, 2000 with shift), the
// wheel (0.01 per notch, up lowers it) and control-click or a double click
// (back to 0) change slot 13.

#include "gui/Control.h"
#include "gui/LinearDrag.h"

#include <utility>

namespace kelvor
{
class TLFOScreen final : public gui::Control
{
public:
    TLFOScreen (const gui::Rect& size, gui::ControlListener* listener);

    /// Called by the idle cycle with the frame number; a new one redraws, so
    /// the position line follows the engine at 25 frames a second.
    void frameTick (int frameNumber);

    bool isDragging() const noexcept { return drag.isActive(); }

    /// The drawn curve's height (0 = bottom, 1 = top) at column i of the box.
    static float curveAt (int mode, float phase, int column, int width);
    /// The heights (low, high) a saw's jump line joins: its ramp's two ends.
    static std::pair<float, float> jumpSpan (int mode);

    void draw (gui::DrawContext&) override;
    gui::MouseResult onMouseDown (gui::Point, gui::Buttons) override;
    gui::MouseResult onMouseMoved (gui::Point, gui::Buttons) override;
    gui::MouseResult onMouseUp (gui::Point, gui::Buttons) override;
    bool onWheel (gui::Point, float distance, gui::Buttons) override;

private:
    /// The height in the box (0 = bottom, 1 = top) of a shape's value (0 = left limit, 1 = right limit).
    static float heightOf (float shapeValue);
    gui::Rect box() const { return getRect().reduced (2); }

    int lastFrame = -1;
    gui::LinearDrag drag { gui::LinearDrag::Axis::horizontal, 0.005f, 0.0005f };
    bool editing = false;
};
} // namespace kelvor
