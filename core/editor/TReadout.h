#pragma once
// TReadout: a line of text on the skin (the back screen's version line),
// in the readout font and the dark text colour. It takes no input.

#include "gui/Control.h"
#include "gui/TextStyle.h"

#include <string>

namespace kelvor
{
class TReadout final : public gui::Control
{
public:
    TReadout (const gui::Rect& size, gui::TextStyle style, std::string text = {});

    void setText (std::string t);
    const std::string& getText() const noexcept { return text; }

    void draw (gui::DrawContext&) override;

private:
    gui::TextStyle style;
    std::string text;
};
} // namespace kelvor
