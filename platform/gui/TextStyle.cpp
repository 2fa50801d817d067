/*
 * Draws one line of text with the style's font, or the default one, its colour and its alignment.
 * fontSize truncates the font's size to int.
 */
#include "gui/TextStyle.h"

namespace gui
{
void TextStyle::draw (DrawContext& dc, std::string_view text, const Rect& r) const
{
    if (text.empty() || r.isEmpty()) return;
    dc.setFont (font ? font : defaultFont());
    dc.setFontColor (colour);
    dc.drawString (text, r, align);
}

int TextStyle::fontSize() const noexcept
{
    return font ? int (font->size()) : 0;
}
} // namespace gui
