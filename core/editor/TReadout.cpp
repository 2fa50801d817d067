/*
 * A text control with no listener and skin::tagNone that draws its string in its TextStyle;
 * setText swaps the string and marks the control dirty.
 */
#include "core/editor/TReadout.h"

#include "core/resources/SkinLayout.h"

namespace kelvor
{
TReadout::TReadout (const gui::Rect& size, gui::TextStyle s, std::string t)
    : gui::Control (size, nullptr, skin::tagNone), style (std::move (s)), text (std::move (t))
{
}

void TReadout::setText (std::string t)
{
    text = std::move (t);
    setDirty();
}

void TReadout::draw (gui::DrawContext& dc)
{
    style.draw (dc, text, getRect());
}
} // namespace kelvor
