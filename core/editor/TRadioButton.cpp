/*
 * A two-state control used as a radio button: it draws the on image at values of 1 or more, and a
 * click on a button that is off sets it on and tells its listener.
 */
#include "core/editor/TRadioButton.h"

#include "gui/Buttons.h"

namespace kelvor
{
TRadioButton::TRadioButton (const gui::Rect& size, gui::ControlListener* listener, int tag, std::shared_ptr<gui::Bitmap> bitmap)
    : gui::Control (size, listener, tag, std::move (bitmap))
{
    setDefaultValue (0.0f);
}

void TRadioButton::draw (gui::DrawContext& dc)
{
    if (background)
        gui::drawTwoState (dc, *background, getRect(), getValue() >= 1.0f);
}

gui::MouseResult TRadioButton::onMouseDown (gui::Point, gui::Buttons)
{
    // A disabled button, or one already at 0.5 or more, swallows the click: there is no value
    // change and no notification.
    if (! getMouseEnabled() || getValue() >= 0.5f)
        return gui::MouseResult::handledNoFurtherEvents;
    setValue (1.0f);
    setDirty();
    // The value is set before the notification, so the listener reads 1.
    notifyValueChanged();
    return gui::MouseResult::handledNoFurtherEvents;
}
} // namespace kelvor
