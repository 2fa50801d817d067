#pragma once
// LearnMarker: while a MIDI learn waits for a controller, a frame drawn
// around the control of the parameter it will bind, so the user sees which
// parameter the next controller takes. It never takes a click (the control
// under it works as before). The editor places it in its idle cycle.

#include "gui/View.h"

namespace kelvor
{
class LearnMarker final : public gui::View
{
public:
    /// Line width at the editor's scale (1, 1.5 or 2).
    explicit LearnMarker (double scaleFactor);

    /// Puts the marker around a control's rectangle.
    void surround (const gui::Rect& control);
    /// The parameter slot it marks (0 for none).
    int slot() const noexcept { return markedSlot; }
    void setSlot (int s) noexcept { markedSlot = s; }

    void draw (gui::DrawContext& dc) override;
    bool hitTest (gui::Point) const override { return false; }

private:
    int lineWidth;
    int markedSlot = 0;
};
} // namespace kelvor
