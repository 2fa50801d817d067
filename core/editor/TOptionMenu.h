#pragma once
// TOptionMenu: the editor's drop-down menus. A plain menu shows its caption
// (or, without one, its current entry) and opens its pop-up on a click. A
// parameter menu (the five stepped parameters) also has an arrow zone at each
// end: a click there, or the wheel anywhere over it, steps the parameter by
// one (up = the previous entry), and the right button opens the parameter
// control menu. The preset menu has both arrows at its right end and steps
// the preset, the folder menu has them at its left end and steps the folder;
// the wheel over them steps too. A greyed menu shows "---" but still works.
// The ECS menu (tag 9998) shows no text: its label is on the skin. While a
// pop-up is open the editor's keys wait, and afterwards they wait until every
// key was released (the key that chose an entry does not also step a preset).

#include "gui/OptionMenu.h"
#include "gui/TextStyle.h"

#include <string>

namespace kelvor
{
class TOptionMenu final : public gui::OptionMenu
{
public:
    enum class Mode
    {
        plain,
        preset,         ///< arrows at the right end: the previous and next preset
        folder,         ///< arrows at the left end: the previous and next folder
        parameterArrows ///< an arrow at each end: the previous and next entry
    };

    struct Look
    {
        gui::TextStyle text;
        std::shared_ptr<gui::Bitmap> arrowLeft;  ///< two-state; the upper image is shown
        std::shared_ptr<gui::Bitmap> arrowRight;
        int arrowZone = 20;       ///< width of the click zones at the ends of a parameter menu
        int textOffset = 0;       ///< extra vertical offset of the text
    };

    TOptionMenu (const gui::Rect& size, gui::ControlListener* listener, int tag, Mode mode, Look look);

    /// What the menu shows instead of its current entry; empty becomes one space.
    void setCaption (std::string text);
    const std::string& getCaption() const noexcept { return caption; }
    /// Marks the menu dirty only when the state changes.
    void setGreyed (bool on);
    bool isGreyed() const noexcept { return greyed; }
    void setTextColour (gui::Color c);
    void setTextOffset (int offset);
    Mode getMode() const noexcept { return mode; }
    /// The text drawn right now ("---" while greyed).
    std::string shownText() const;

    void draw (gui::DrawContext&) override;
    gui::MouseResult onMouseDown (gui::Point, gui::Buttons) override;
    bool onWheel (gui::Point, float distance, gui::Buttons) override;

private:
    /// The width of one arrow (the preset and folder menus' click zones).
    int arrowWidth() const;
    /// -1, +1 for a click on an arrow zone, 0 elsewhere.
    int arrowStep (gui::Point p) const;
    /// Steps what the menu shows: the preset, the folder or the parameter.
    void step (int delta);

    Mode mode;
    Look look;
    std::string caption;
    bool greyed = false;
};
} // namespace kelvor
