/*
 * Implements a control that holds an ordered list of items (entries, separators and sub-menus).
 * Its value is the current entry's index. add numbers the items that are not separators
 * consecutively and raises the maximum to the newest index. positionOfIndex and indexOfPosition
 * translate between those indices and list positions by counting non-separators. popup goes
 * through the frame, then makes the chosen entry current in whichever menu it belongs to and
 * notifies the listener. A fill set by fillWhenShown runs once, in aboutToShow.
 */
#include "gui/OptionMenu.h"

#include "gui/Frame.h"

namespace gui
{
OptionMenu::OptionMenu (const Rect& size, ControlListener* listener, int tag, std::shared_ptr<Bitmap> bg)
    : Control (size, listener, tag, std::move (bg))
{
    // The range is 0..0 until entries raise the maximum.
    setMin (0.0f);
    setMax (0.0f);
    setDefaultValue (0.0f);
}

int OptionMenu::addEntry (const std::string& text)
{
    Item item;
    // Only "-" alone is a separator. rfind at position 0 tests for a "-G" prefix, which is then
    // stripped: "-Gmute" becomes the disabled entry "mute".
    if (text == "-")
        item.separator = true;
    else if (text.rfind ("-G", 0) == 0)
    {
        item.disabled = true;
        item.text = text.substr (2);
    }
    else
        item.text = text;
    return add (std::move (item));
}

int OptionMenu::addLiteralEntry (const std::string& text)
{
    Item item;
    item.text = text;
    return add (std::move (item));
}

int OptionMenu::add (Item item)
{
    items.push_back (std::move (item));
    // A separator answers -1 and takes no index.
    if (items.back().separator)
        return -1;
    // The maximum becomes the new entry's index before the count grows, so with three entries it
    // is 2.
    setMax (float (entryCount));
    return entryCount++;
}

int OptionMenu::addSubMenu (const std::string& title, std::shared_ptr<OptionMenu> subMenu)
{
    Item item;
    item.text = title;
    item.subMenu = std::move (subMenu);
    return add (std::move (item));
}

void OptionMenu::removeAllEntries()
{
    items.clear();
    pendingFill = nullptr;
    entryCount = 0;
    current = -1;
    lastChoice = {};
    setMax (0.0f);
    setValue (0.0f);
    setDirty();
}

void OptionMenu::fillWhenShown (std::function<void (OptionMenu&)> fill)
{
    pendingFill = std::move (fill);
}

void OptionMenu::aboutToShow()
{
    if (! pendingFill)
        return;
    // Dropped first: the fill may add entries that have fills of their own.
    auto fill = std::move (pendingFill);
    // A moved-from std::function is left in an unspecified state, so it is reset explicitly.
    pendingFill = nullptr;
    fill (*this);
}

const OptionMenu::Item* OptionMenu::getEntry (int index) const
{
    const int pos = positionOfIndex (index);
    return pos < 0 ? nullptr : &items[std::size_t (pos)];
}

int OptionMenu::positionOfIndex (int index) const
{
    if (index < 0) return -1;
    // `n` counts non-separators. For the items [A, -, B], index 1 is found at position 2.
    int n = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (! items[i].separator && n++ == index)
            return int (i);
    return -1;
}

int OptionMenu::indexOfPosition (int position) const
{
    // Out-of-range positions and separators answer -1. Otherwise the non-separators before the
    // position are counted: position 2 of [A, -, B] gives 1.
    if (position < 0 || std::size_t (position) >= items.size() || items[std::size_t (position)].separator)
        return -1;
    int n = 0;
    for (int i = 0; i < position; ++i)
        if (! items[std::size_t (i)].separator) ++n;
    return n;
}

bool OptionMenu::setCurrent (int index)
{
    // The bound is entryCount, so sub-menu entries and disabled entries can be made current too.
    if (index < 0 || index >= entryCount)
        return false;
    current = index;
    setValue (float (index));
    setDirty();
    return true;
}

std::string OptionMenu::getCurrentText() const
{
    const Item* item = getEntry (current);
    return item ? item->text : std::string();
}

std::optional<MenuChoice> OptionMenu::popup (Point where)
{
    Frame* frame = getFrame();
    if (frame == nullptr)
        return std::nullopt;
    std::optional<MenuChoice> choice = frame->popupMenu (*this, where);
    // A cancel stores an empty choice, whose menu is null.
    lastChoice = choice.value_or (MenuChoice {});
    if (! choice)
        return std::nullopt;
    // The chosen menu, which may be a sub-menu, makes the entry current. A sub-menu also records
    // the choice there. The listener that hears of it is this menu's.
    choice->menu->setCurrent (choice->index);
    if (choice->menu != this)
        choice->menu->lastChoice = *choice;
    notifyValueChanged();
    return choice;
}

void OptionMenu::draw (DrawContext& dc)
{
    const Rect& r = getRect();
    if (background)
        dc.drawBitmap (*background, r);
    dc.setFont (font ? font : defaultFont());
    dc.setFontColor (fontColor);
    dc.drawString (getCurrentText(), r, align);
}

MouseResult OptionMenu::onMouseDown (Point p, Buttons buttons)
{
    if (! getMouseEnabled())
        return MouseResult::handledNoFurtherEvents;
    // Other buttons are consumed without opening the pop-up.
    if (buttons & (mouse::left | mouse::right | mouse::command))
    {
        beginEdit();
        popup (p);
        endEdit();
    }
    return MouseResult::handledNoFurtherEvents;
}

bool OptionMenu::onWheel (Point, float distance, Buttons)
{
    if (! getMouseEnabled() || distance == 0.0f || entryCount == 0)
        return false;
    // A positive distance moves towards lower indices.
    const int step = distance > 0 ? -1 : 1;
    // The walk starts next to the current entry and skips disabled entries and sub-menus. With
    // current -1, wheel down starts at entry 0, while wheel up runs no step.
    for (int i = current + step; i >= 0 && i < entryCount; i += step)
    {
        const Item* item = getEntry (i);
        if (item->disabled || item->subMenu)
            continue;
        beginEdit();
        setCurrent (i);
        lastChoice = { this, i };
        notifyValueChanged();
        endEdit();
        return true;
    }
    // Nothing changes when no suitable entry lies in that direction, yet the wheel still counts as
    // handled.
    return true;
}
} // namespace gui
