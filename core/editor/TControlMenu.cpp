/*
 * Turns a press on the settings button into the editor's settings menu at the press point. The
 * button keeps a default value of 0 and draws nothing of its own.
 */
#include "core/editor/TControlMenu.h"

#include "core/editor/myFrame.h"
#include "core/editor/uEditor.h"
#include "core/resources/SkinLayout.h"

namespace kelvor
{
TControlMenu::TControlMenu (const gui::Rect& size, gui::ControlListener* listener)
    : gui::Control (size, listener, skin::tagNone)
{
    setDefaultValue (0.0f);
}

gui::MouseResult TControlMenu::onMouseDown (gui::Point p, gui::Buttons)
{
    // A disabled button still takes the press, so nothing beneath it reacts.
    if (! getMouseEnabled())
        return gui::MouseResult::handledNoFurtherEvents;
    if (uEditor* editor = editorOf (*this))
        editor->showSettingsMenu (p);
    setDirty();
    return gui::MouseResult::handledNoFurtherEvents;
}
} // namespace kelvor
