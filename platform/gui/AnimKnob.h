#pragma once
// gui::AnimKnob: a knob drawn from a film strip (frames of equal height
// stacked vertically). Frame k of n shows the normalized value trunc((n-1)·v).
// Dragging is linear and vertical: 200 pixels cover the whole range, 2000
// with shift (setFineFactor changes that); control-click returns to the
// default value; the wheel moves the value by a tenth of the range per notch
// (a hundredth with shift).

#include "gui/Control.h"
#include "gui/LinearDrag.h"

namespace gui
{
class AnimKnob : public Control
{
public:
    AnimKnob (const Rect& size, ControlListener* listener, int tag, std::shared_ptr<Bitmap> strip, int frameCount);

    int getFrameCount() const noexcept { return frames; }
    /// Height of one frame: the strip's height divided by the frame count.
    int getFrameHeight() const noexcept;
    /// The frame shown for the current value.
    int frameForValue() const noexcept;

    /// Draws from the bottom frame instead (value 1 shows frame 0).
    void setInverseBitmap (bool inverse) noexcept { inverseBitmap = inverse; }
    bool getInverseBitmap() const noexcept { return inverseBitmap; }

    void draw (DrawContext&) override;
    MouseResult onMouseDown (Point, Buttons) override;
    MouseResult onMouseMoved (Point, Buttons) override;
    MouseResult onMouseUp (Point, Buttons) override;
    bool onWheel (Point, float distance, Buttons) override;
    void mouseCaptureLost() override;

    static constexpr int pixelsForRange = 200;
    static constexpr int defaultFineFactor = 10;
    /// With shift, dragging is this many times finer.
    void setFineFactor (int factor) noexcept { fineFactor = factor < 1 ? 1 : factor; }

protected:
    /// Starts a drag gesture at `p` (inside an edit gesture) and handles the
    /// point as a first move.
    void startDrag (Point p, Buttons buttons);
    bool isDragging() const noexcept { return drag.isActive(); }

private:
    void setDragSteps() noexcept;

    int frames;
    bool inverseBitmap = false;
    int fineFactor = defaultFineFactor;
    LinearDrag drag { LinearDrag::Axis::vertical, 0.0f, 0.0f };
};
} // namespace gui
