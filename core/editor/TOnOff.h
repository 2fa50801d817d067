#pragma once
// TOnOff: a two-state switch of the editor (parameter switches such as
// BYPASS and Lazy Mode, and the back screen's settings switches). A click
// toggles it, inside one edit gesture; value 1 shows the lower image,
// anything below 1 the upper one, and a click on a value between (say 0.7)
// switches it on. A click with a modifier key is offered to the editor's
// modifier-click hook first. On a parameter switch the right button (or the
// command key) opens the parameter control menu instead, so that a switch
// can be learned like a knob; the settings switches toggle with any button.

#include "gui/Buttons.h"

namespace kelvor
{
class TOnOff final : public gui::OnOffButton
{
public:
    using gui::OnOffButton::OnOffButton;

    gui::MouseResult onMouseDown (gui::Point, gui::Buttons) override;
};
} // namespace kelvor
