/*
 * Sends a right-button or command-key press on a mouse-enabled drivable-slot switch to the
 * editor's parameter control menu; other presses toggle as usual.
 */
#include "core/editor/TOnOff.h"

#include "core/editor/myFrame.h"
#include "core/editor/uEditor.h"
#include "core/midi/ControllerMap.h"

namespace kelvor
{
gui::MouseResult TOnOff::onMouseDown (gui::Point p, gui::Buttons buttons)
{
    if (getMouseEnabled() && controller::isDrivableSlot (getTag()) && (buttons & (gui::mouse::right | gui::mouse::command)))
    {
        if (uEditor* editor = editorOf (*this))
            editor->openParameterControlMenu (*this, p);
        // Consumed even without an editor, so such a press never toggles.
        return gui::MouseResult::handledNoFurtherEvents;
    }
    return gui::OnOffButton::onMouseDown (p, buttons);
}
} // namespace kelvor
