#pragma once
// TKnob: a parameter knob drawn from two film strips of 137 frames (the value
// ring under the knob body), with its label and the parameter's value text
// written below the image. Dragging is vertical: 200 pixels cover the range,
// 10000 with shift. Control-click or a double click returns to the default
// value; the right button (or the command key) opens the parameter control
// menu. Clicks on the two text lines do nothing.

#include "gui/AnimKnob.h"
#include "gui/TextStyle.h"

#include <string>

namespace kelvor
{
class TKnob final : public gui::AnimKnob
{
public:
    struct Look
    {
        std::shared_ptr<gui::Bitmap> ring;
        std::shared_ptr<gui::Bitmap> body;
        gui::TextStyle text;   ///< label and value line (font, colour; centred)
        int labelWidthExtra = 0; ///< the wider label area: the image starts half of it in
        int labelShift = 0;
        int labelHeight = 10;
        int labelOverlap = 2;
    };

    TKnob (const gui::Rect& size, gui::ControlListener* listener, int tag, Look look, std::string label);

    /// An empty label becomes one space.
    void setLabel (std::string text);
    const std::string& getLabel() const noexcept { return label; }
    void setLabelColour (gui::Color c);

    void draw (gui::DrawContext&) override;
    gui::MouseResult onMouseDown (gui::Point, gui::Buttons) override;

    static constexpr int kFrames = 137;
    /// With shift a drag is this many times finer (0.0001 of the range per pixel).
    static constexpr int kFineFactor = 50;

private:
    Look look;
    std::string label;
};
} // namespace kelvor
