#include "core/editor/TOptionMenu.h"

#include "core/editor/myFrame.h"
#include "core/editor/uEditor.h"
#include "core/resources/SkinLayout.h"
#include "gui/Buttons.h"

namespace kelvor
{
namespace
{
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
    if (getTag() == skin::tagEcsMenu)
        return {};
    if (greyed)
        return kGreyedText;
    return caption.empty() ? getCurrentText() : caption;
}

void TOptionMenu::draw (gui::DrawContext& dc)
{
    if (editorOf (*this) == nullptr)
        return;
    const gui::Rect& r = getRect();
    if (mode == Mode::parameterArrows && look.arrowLeft && look.arrowRight)
    {
        const int w = look.arrowRight->width();
        const int h = look.arrowRight->height() / 2;
        const int y = r.top + (r.height() - h) / 2;
        gui::drawTwoState (dc, *look.arrowLeft, gui::Rect::fromSize (r.left, y, look.arrowLeft->width(), h), false);
        gui::drawTwoState (dc, *look.arrowRight, gui::Rect::fromSize (r.right - w, y, w, h), false);
    }
    const int fontSize = look.text.fontSize();
    const int top = r.top + (r.height() % 2 == 0 ? 1 : 0) + look.textOffset + (r.height() - fontSize) / 2;
    look.text.draw (dc, shownText(), { r.left, top, r.right, top + fontSize });
}

gui::MouseResult TOptionMenu::onMouseDown (gui::Point p, gui::Buttons buttons)
{
    uEditor* editor = editorOf (*this);
    if (! getMouseEnabled() || editor == nullptr)
        return gui::MouseResult::handledNoFurtherEvents;
    const gui::Rect& r = getRect();
    if (mode == Mode::parameterArrows)
    {
        // The right button (or the command key) opens the parameter control
        // menu, so that a stepped parameter can be learned like a knob.
        if (buttons & (gui::mouse::right | gui::mouse::command))
        {
            editor->openParameterControlMenu (*this, p);
            return gui::MouseResult::handledNoFurtherEvents;
        }
        if (p.x - r.left < look.arrowZone)
        {
            editor->engine().nudgeParameter (getTag(), -1);
            return gui::MouseResult::handledNoFurtherEvents;
        }
        if (r.right - p.x <= look.arrowZone)
        {
            editor->engine().nudgeParameter (getTag(), +1);
            return gui::MouseResult::handledNoFurtherEvents;
        }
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
    uEditor* editor = editorOf (*this);
    if (editor == nullptr)
        return false;
    const int step = distance > 0.0f ? -1 : (distance < 0.0f ? 1 : 0);
    if (mode == Mode::parameterArrows && step != 0)
        editor->engine().nudgeParameter (getTag(), step);
    return true;
}
} // namespace kelvor
