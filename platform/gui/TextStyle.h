#pragma once
// gui::TextStyle: how a control writes a line of text — font, colour and
// horizontal alignment — drawn vertically centred in a rectangle. Knob
// labels and values, menu captions, readouts and the pan display's limit
// labels all write their texts through it.

#include "gui/DrawContext.h"

#include <memory>
#include <string_view>

namespace gui
{
struct TextStyle
{
    std::shared_ptr<const Font> font;
    Color colour { 0, 0, 0, 255 };
    Align align = Align::center;

    /// Draws one line of text in `r` (nothing for an empty text or rectangle).
    void draw (DrawContext& dc, std::string_view text, const Rect& r) const;
    /// Pixel height of the font (its em size), 0 without a font.
    int fontSize() const noexcept;
};
} // namespace gui
