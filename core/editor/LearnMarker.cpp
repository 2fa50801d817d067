/*
 * A frame view that takes no clicks; surround() sizes it around a control, and draw() strokes just
 * inside its bounds.
 */
#include "core/editor/LearnMarker.h"

#include "gui/DrawContext.h"

namespace kelvor
{
namespace
{
/// The colour of the menus' highlight, so the marker reads as "chosen".
constexpr gui::Color kMarkerColour { 176, 195, 0, 255 };
} // namespace

// Rounds twice the scale factor: 1.0 gives 2, 1.5 gives 3 and 2.0 gives 4.
LearnMarker::LearnMarker (double scaleFactor) : gui::View ({}), lineWidth (int (2.0 * scaleFactor + 0.5)) {}

void LearnMarker::surround (const gui::Rect& control)
{
    // Grows the rectangle by the line width plus one on every side, and calls setRect only when
    // the result changes.
    const int m = lineWidth + 1;
    const gui::Rect r { control.left - m, control.top - m, control.right + m, control.bottom + m };
    if (r != getRect())
        setRect (r);
}

void LearnMarker::draw (gui::DrawContext& dc)
{
    dc.setLineWidth (lineWidth);
    dc.setFrameColor (kMarkerColour);
    const gui::Rect& r = getRect();
    // Half-width inset keeps the stroke inside the view's rectangle.
    const int inset = lineWidth / 2;
    dc.drawRect ({ r.left + inset, r.top + inset, r.right - inset, r.bottom - inset });
}
} // namespace kelvor
