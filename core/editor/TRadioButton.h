#pragma once
// TRadioButton: one of a pair of buttons that select a mode. A click on a
// button that is off turns it on and tells the listener (no edit gesture);
// a click on the button that is already on changes nothing. The editor turns
// the partner off itself.

#include "gui/Control.h"

namespace kelvor
{
class TRadioButton final : public gui::Control
{
public:
    TRadioButton (const gui::Rect& size, gui::ControlListener* listener, int tag, std::shared_ptr<gui::Bitmap> bitmap);

    void draw (gui::DrawContext&) override;
    gui::MouseResult onMouseDown (gui::Point, gui::Buttons) override;
};
} // namespace kelvor
