#pragma once
// TControlMenu: the settings button (three bars on the skin). It draws
// nothing itself; a click asks the editor to show the settings menu at the
// click point.

#include "gui/Control.h"

namespace kelvor
{
class TControlMenu final : public gui::Control
{
public:
    TControlMenu (const gui::Rect& size, gui::ControlListener* listener);

    gui::MouseResult onMouseDown (gui::Point, gui::Buttons) override;
};
} // namespace kelvor
