/*
 * Draws the bar bitmap under a covered band of rows whose height setLevel computes; cover starts
 * at the full height, so a new meter shows no bar.
 */
#include "core/editor/TVu.h"

#include "core/resources/SkinLayout.h"
#include "gui/DrawContext.h"

namespace kelvor
{
TVu::TVu (const gui::Rect& size, std::shared_ptr<gui::Bitmap> bar)
    : gui::Control (size, nullptr, skin::tagNone, std::move (bar)), cover (size.height())
{
}

void TVu::setLevel (float level) noexcept
{
    // "! (level > 0)" also catches a NaN.
    const float x = ! (level > 0.0f) ? 0.0f : (level >= 1.0f ? 1.0f : level);
    // With a height of 100 and a level of 0.25, this gives int(0.75 * 100) = 75 covered rows, so
    // the bottom 25 show.
    const int rows = int ((1.0f - x) * float (getHeight()));
    if (rows != cover)
    {
        cover = rows;
        setDirty();
    }
}

void TVu::draw (gui::DrawContext& dc)
{
    if (! background)
        return;
    const gui::Rect& r = getRect();
    // The source offset { 0, cover } skips the same covered rows in the bitmap, so the bar stays
    // anchored to the control's bottom.
    dc.drawBitmap (*background, { r.left, r.top + cover, r.right, r.bottom }, { 0, cover });
}
} // namespace kelvor
