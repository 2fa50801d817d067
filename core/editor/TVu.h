#pragma once
// TVu: a level meter. The bar bitmap is shown from the bottom of the control
// up to the level; the rows above it are covered. Every level is limited to
// 0..1 first: 1 or more shows the whole bar, 0 or less (and a level that is
// not a number) shows none. The meter has no ballistics of its own: the
// engine smooths what it hands over.

#include "gui/Control.h"

namespace kelvor
{
class TVu final : public gui::Control
{
public:
    TVu (const gui::Rect& size, std::shared_ptr<gui::Bitmap> bar);

    /// Marks the meter for redrawing only when the covered rows change.
    void setLevel (float level) noexcept;
    /// Rows of the bar hidden at the top (the whole height when empty).
    int coverRows() const noexcept { return cover; }

    void draw (gui::DrawContext&) override;

private:
    int cover;
};
} // namespace kelvor
