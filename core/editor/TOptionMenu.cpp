/*
 * Draws the editor's drop-down menus and turns clicks and the wheel into preset, folder or
 * parameter steps, or a pop-up. The mode decides where draw places the arrow bitmaps and which end
 * zones arrowStep reads as steps. step sends the resulting -1 or +1 to the editor. The caption and
 * the greyed state only change what shownText returns. Drawing, clicking and stepping all do
 * nothing without an editor.
 */
#include "core/editor/TOptionMenu.h"

#include "core/editor/myFrame.h"
#include "core/editor/uEditor.h"
#include "core/resources/SkinLayout.h"
#include "gui/Buttons.h"

namespace kelvor
{
namespace
{
// Shown in place of any text while greyed.
constexpr const char* kGreyedText = "---";
}

TOptionMenu::TOptionMenu (const gui::Rect& size, gui::ControlListener* listener, int tag, Mode m, Look l)
    : gui::OptionMenu (size, listener, tag), mode (m), look (std::move (l))
{
    setFont (look.text.font);
    setFontColor (look.text.colour);
    setTextAlign (look.text.align);
}

void TOptionMenu::setCaption (std::string text)
{
    // Because the stored caption is a space, not empty, shownText keeps showing it instead of
    // falling back to the current entry.
    caption = text.empty() ? std::string (" ") : std::move (text);
    setDirty();
}

void TOptionMenu::setGreyed (bool on)
{
    if (on == greyed)
        return;
    greyed = on;
    setDirty();
}

void TOptionMenu::setTextColour (gui::Color c)
{
    look.text.colour = c;
    setFontColor (c);
}

void TOptionMenu::setTextOffset (int offset)
{
    look.textOffset = offset;
    setDirty();
}

std::string TOptionMenu::shownText() const
{
    // Checked before greyed, so the ECS menu stays blank even while greyed.
    if (getTag() == skin::tagEcsMenu)
        return {};
    if (greyed)
        return kGreyedText;
    return caption.empty() ? getCurrentText() : caption;
}

int TOptionMenu::arrowWidth() const
{
    return look.arrowRight ? look.arrowRight->width() : 0;
}

void TOptionMenu::draw (gui::DrawContext& dc)
{
    if (editorOf (*this) == nullptr)
        return;
    gui::Rect r = getRect();
    // Arrows are drawn only when both bitmaps exist. Each is two-state, so half its height is
    // used.
    if (mode != Mode::plain && look.arrowLeft && look.arrowRight)
    {
        const int w = arrowWidth();
        const int h = look.arrowRight->height() / 2;
        const int y = r.top + (r.height() - h) / 2;
        int leftX = r.left, rightX = r.right - w;
        // The preset mode puts both arrows at the right end; the folder mode puts both at the left
        // end.
        if (mode == Mode::preset)
            leftX = r.right - 2 * w;
        else if (mode == Mode::folder)
            rightX = r.left + w;
        gui::drawTwoState (dc, *look.arrowLeft, gui::Rect::fromSize (leftX, y, look.arrowLeft->width(), h), false);
        gui::drawTwoState (dc, *look.arrowRight, gui::Rect::fromSize (rightX, y, w, h), false);
    }
    if (mode == Mode::folder)
        r.left += 2 * arrowWidth();
    const int fontSize = look.text.fontSize();
    // Even heights get one extra pixel down. For example, height 20 with font 12 gives top + 1 +
    // offset + 4.
    const int top = r.top + (r.height() % 2 == 0 ? 1 : 0) + look.textOffset + (r.height() - fontSize) / 2;
    look.text.draw (dc, shownText(), { r.left, top, r.right, top + fontSize });
}

int TOptionMenu::arrowStep (gui::Point p) const
{
    const gui::Rect& r = getRect();
    const int fromLeft = p.x - r.left;
    // Tested with <= on the right but < on the left, so both zones are equally wide.
    const int fromRight = r.right - p.x; // 1 on the last pixel column
    switch (mode)
    {
        case Mode::parameterArrows:
            if (fromLeft < look.arrowZone)
                return -1;
            return fromRight <= look.arrowZone ? +1 : 0;
        // For example, with arrows 10 wide and right edge 200, x 195 steps forward and x 185 steps
        // back. Without an arrowRight bitmap the width is 0 and no click steps.
        case Mode::preset:
            // The last arrow width steps forward, the one before it back.
            if (fromRight <= arrowWidth())
                return +1;
            return fromRight <= 2 * arrowWidth() ? -1 : 0;
        case Mode::folder:
            if (fromLeft < arrowWidth())
                return -1;
            return fromLeft < 2 * arrowWidth() ? +1 : 0;
        case Mode::plain: break;
    }
    return 0;
}

void TOptionMenu::step (int delta)
{
    uEditor* editor = editorOf (*this);
    if (editor == nullptr || delta == 0)
        return;
    switch (mode)
    {
        case Mode::preset: editor->stepPreset (delta); break;
        case Mode::folder: editor->stepFolder (delta); break;
        case Mode::parameterArrows: editor->engine().nudgeParameter (getTag(), delta); break;
        case Mode::plain: break;
    }
}

gui::MouseResult TOptionMenu::onMouseDown (gui::Point p, gui::Buttons buttons)
{
    uEditor* editor = editorOf (*this);
    if (! getMouseEnabled() || editor == nullptr)
        return gui::MouseResult::handledNoFurtherEvents;
    // The right button (or the command key) opens a parameter menu's parameter
    // control menu, so that a stepped parameter can be learned like a knob.
    if (mode == Mode::parameterArrows && (buttons & (gui::mouse::right | gui::mouse::command)))
    {
        editor->openParameterControlMenu (*this, p);
        return gui::MouseResult::handledNoFurtherEvents;
    }
    // Arrows come before the modifier hook, so a modifier-click on an arrow still steps.
    if (const int delta = arrowStep (p); delta != 0)
    {
        step (delta);
        return gui::MouseResult::handledNoFurtherEvents;
    }
    if ((buttons & gui::mouse::modifiers) && listenerTookModifierClick (buttons))
        return gui::MouseResult::handledNoFurtherEvents;
    // A menu without entries has nothing to offer: no empty pop-up.
    if (getNumEntries() > 0 && (buttons & (gui::mouse::left | gui::mouse::right | gui::mouse::command)))
    {
        editor->menuOpened();
        beginEdit();
        popup (p);
        endEdit();
        editor->menuClosed();
    }
    return gui::MouseResult::handledNoFurtherEvents;
}

bool TOptionMenu::onWheel (gui::Point, float distance, gui::Buttons)
{
    // Without an editor the wheel is passed on. Otherwise it is always consumed, even where step
    // does nothing (plain mode, zero distance).
    if (editorOf (*this) == nullptr)
        return false;
    // Up (a positive distance) is the previous entry, preset or folder.
    step (distance > 0.0f ? -1 : (distance < 0.0f ? 1 : 0));
    return true;
}
} // namespace kelvor
