#pragma once
// gui::OptionMenu: a control that shows its current entry and opens a pop-up
// menu of entries and sub-menus when clicked. Entry texts follow one
// convention: "-" alone is a separator; a text starting with "-G" is a
// disabled entry shown without those two characters. Texts that come from
// users (preset and folder names) are added literally instead, so a name "-"
// or "-Glitch" is an ordinary entry; sub-menu titles are always literal.
//
// A menu can make its entries only when it is about to be shown (a large
// sub-menu that is rarely opened costs nothing until then).
//
// Entries are numbered by their index among the entries that are not
// separators: that is the "chosen index" the listener reads afterwards.

#include "gui/Control.h"
#include "gui/DrawContext.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gui
{
class OptionMenu;

/// The entry the user chose: the (sub-)menu it belongs to and its index there.
struct MenuChoice
{
    OptionMenu* menu = nullptr;
    int index = -1;
};

class OptionMenu : public Control
{
public:
    struct Item
    {
        std::string text;                 ///< shown text (without "-G")
        std::shared_ptr<OptionMenu> subMenu;
        bool separator = false;
        bool disabled = false;
    };

    explicit OptionMenu (const Rect& size = {}, ControlListener* listener = nullptr, int tag = -1,
                         std::shared_ptr<Bitmap> background = nullptr);

    /// Adds an entry (or a separator for "-"); answers its chosen index, -1 for a separator.
    int addEntry (const std::string& text);
    /// Adds an entry shown exactly as given (never a separator, never
    /// disabled); answers its chosen index.
    int addLiteralEntry (const std::string& text);
    /// Adds an entry that opens a sub-menu, its title shown as given; answers its chosen index.
    int addSubMenu (const std::string& title, std::shared_ptr<OptionMenu> subMenu);
    /// Removes every entry (and a pending fill).
    void removeAllEntries();

    /// `fill` makes the entries the first time the menu is about to be shown
    /// (then it is dropped); replaces a pending one.
    void fillWhenShown (std::function<void (OptionMenu&)> fill);
    /// Runs the pending fill, if any (pop-ups call it before showing a menu).
    void aboutToShow();

    /// Number of entries that are not separators.
    int getNumEntries() const noexcept { return entryCount; }
    /// Every item in order, separators included.
    const std::vector<Item>& getItems() const noexcept { return items; }
    /// The entry with that chosen index, or null.
    const Item* getEntry (int index) const;
    /// The position in getItems() of the entry with that chosen index, or -1.
    int positionOfIndex (int index) const;
    /// The chosen index of the item at a position, or -1 for a separator.
    int indexOfPosition (int position) const;

    /// Makes an entry current (the value becomes its index); false when out of range.
    bool setCurrent (int index);
    int getCurrentIndex() const noexcept { return current; }
    /// The current entry's text, empty when there is none.
    std::string getCurrentText() const;

    /// The last choice made in this menu's pop-up (in it or in one of its
    /// sub-menus); menu is null after a cancel.
    const MenuChoice& getLastChoice() const noexcept { return lastChoice; }

    /// Opens the pop-up at a frame point and waits until it closes. A choice
    /// makes the entry current in its (sub-)menu, is remembered as the last
    /// choice and is told to this menu's listener. Answers the choice, or
    /// nothing when cancelled or when the menu is in no open frame.
    std::optional<MenuChoice> popup (Point where);

    void setFont (std::shared_ptr<const Font> f) { font = std::move (f); setDirty(); }
    const std::shared_ptr<const Font>& getFont() const noexcept { return font; }
    void setFontColor (Color c) noexcept { fontColor = c; setDirty(); }
    Color getFontColor() const noexcept { return fontColor; }
    void setTextAlign (Align a) noexcept { align = a; setDirty(); }
    Align getTextAlign() const noexcept { return align; }

    /// Draws the background bitmap (if any) and the current entry's text.
    void draw (DrawContext&) override;
    /// Left or right button or the command key opens the pop-up inside an edit gesture.
    MouseResult onMouseDown (Point, Buttons) override;
    /// Wheel up selects the previous enabled entry, wheel down the next, and tells the listener.
    bool onWheel (Point, float distance, Buttons) override;

private:
    int add (Item item);

    std::vector<Item> items;
    std::function<void (OptionMenu&)> pendingFill;
    int entryCount = 0;
    int current = -1;
    MenuChoice lastChoice;
    std::shared_ptr<const Font> font;
    Color fontColor { 0, 0, 0, 255 };
    Align align = Align::center;
};
} // namespace gui
