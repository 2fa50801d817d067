#pragma once
// gui::AnimKnob: a knob drawn from a film strip (frames of equal height
// stacked vertically). Frame k of n shows the normalized value trunc((n-1)·v).
// Dragging is linear and vertical: 200 pixels cover the whole range, 2000
// with shift; control-click returns to the default value; the wheel moves the
// value by a tenth of the range per notch (a hundredth with shift).

#include "gui/Control.h"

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

    static constexpr int pixelsForRange = 200;
    static constexpr int fineFactor = 10;

private:
    int frames;
    bool inverseBitmap = false;
    bool dragging = false;
    Point anchor;
    float anchorValue = 0.0f;
    bool anchorFine = false;
};
} // namespace gui
