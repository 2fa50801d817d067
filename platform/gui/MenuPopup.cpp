/*
 * Implements the pop-up menu's model. layout turns an option menu into a level with item
 * rectangles and a screen position. The open vector holds the root and each open sub-menu in
 * order. Pointer and key handlers change highlights, open or close levels, and finally set done
 * with a choice or with none. Each visible change increments changes, so a back end can poll
 * changeCount and redraw.
 */
#include "gui/MenuPopup.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace gui
{
MenuStyle MenuStyle::standard (double scale)
{
    MenuStyle s;
    // Sizes are rounded after scaling: at 1.5 the item height is 30, the separator 14, the padding
    // 18 and the border 2.
    auto px = [scale] (int v) { return int (std::lround (v * scale)); };
    s.font = Font::create ("Arial", std::round (12.0 * scale));
    s.itemHeight = px (20);
    s.separatorHeight = px (9);
    s.horizontalPadding = px (12);
    s.border = std::max (1, px (1));
    return s;
}

MenuPopup::MenuPopup (OptionMenu& root, Point where, const Rect& scr, MenuStyle st)
    : screen (scr), style (std::move (st)), opening (where)
{
    // A style without a font gets the default font for measuring and drawing.
    if (! style.font)
        style.font = defaultFont();
    // aboutToShow runs before the root is laid out, so layout reads the items as they are after
    // that call.
    root.aboutToShow();
    open.push_back (layout (root, where, nullptr));
}

MenuPopup::Level MenuPopup::layout (OptionMenu& menu, Point where, const Rect* parentItem) const
{
    Level level;
    level.menu = &menu;
    // A one-pixel scratch bitmap gives a context used only to measure text widths.
    Bitmap scratch (1, 1);
    DrawContext measure (scratch);
    measure.setFont (style.font);
    const auto& items = menu.getItems();

    // Text width is at least 60 pixels. Padding is added on both sides, and one item height is
    // kept for the sub-menu arrow: text 80, padding 12 and item 20 give 124.
    int textWidth = 60;
    for (const auto& item : items)
        if (! item.separator)
            textWidth = std::max (textWidth, measure.getStringWidth (item.text));
    const int arrowRoom = style.itemHeight;
    const int columnWidth = textWidth + 2 * style.horizontalPadding + arrowRoom;

    // Items fill columns from top to bottom; a menu taller than the screen
    // continues in further columns.
    const int maxColumnHeight = std::max (style.itemHeight, screen.height() - 2 * style.border);
    int x = style.border, y = style.border, columnBottom = y;
    for (const auto& item : items)
    {
        const int h = item.separator ? style.separatorHeight : style.itemHeight;
        // A new column starts only when the item would pass the usable height and the column
        // already holds an item, so a single oversized item is still placed.
        if (y + h > maxColumnHeight + style.border && y > style.border)
        {
            x += columnWidth;
            y = style.border;
        }
        level.itemRects.push_back (Rect::fromSize (x, y, columnWidth, h));
        y += h;
        columnBottom = std::max (columnBottom, y);
    }
    // An empty menu still gets half an item's height, so its level has a visible body.
    if (items.empty())
        columnBottom = style.border + style.itemHeight / 2;
    // x is the left edge of the last column, so the width spans every column plus both borders.
    const int width = x + columnWidth + style.border;
    const int height = columnBottom + style.border;

    int left = where.x, top = where.y;
    if (parentItem != nullptr)
    {
        // A sub-menu opens to the right of its parent item, overlapping it by the border. It flips
        // to the item's left when it would pass the screen's right edge.
        left = parentItem->right - style.border;
        top = parentItem->top - style.border;
        if (left + width > screen.right)
            left = parentItem->left - width + style.border;
    }
    else if (left + width > screen.right)
        left = screen.right - width;
    // If the level ends below the screen, the root moves above the opening point when it fits
    // there; otherwise the level is pushed up to end at the screen's bottom.
    if (top + height > screen.bottom)
        top = (parentItem == nullptr && where.y - height >= screen.top) ? where.y - height : screen.bottom - height;
    // The top-left clamp comes last, so a level's start stays on screen; a level larger than the
    // screen then overhangs the right or bottom edge.
    left = std::max (left, screen.left);
    top = std::max (top, screen.top);
    level.bounds = Rect::fromSize (left, top, width, height);
    return level;
}

bool MenuPopup::selectable (const Level& l, int position) const
{
    const auto& item = l.menu->getItems()[std::size_t (position)];
    return ! item.separator && ! item.disabled;
}

int MenuPopup::nextSelectable (const Level& l, int from, int step) const
{
    const int n = int (l.menu->getItems().size());
    // Scans from the position after from, in the direction of step. If nothing selectable is found
    // it keeps from when that is a valid position, else -1. With items A, separator, B, from 0
    // step 1 gives 2, and from 2 step 1 also gives 2.
    for (int i = from + step; i >= 0 && i < n; i += step)
        if (selectable (l, i))
            return i;
    return (from >= 0 && from < n) ? from : -1;
}

std::pair<int, int> MenuPopup::hit (Point p) const
{
    // The deepest level is searched first because a sub-menu can overlap its parent; a point on a
    // level's border or outside its items gives that level with position -1.
    for (int li = int (open.size()) - 1; li >= 0; --li)
    {
        const Level& l = open[std::size_t (li)];
        if (! l.bounds.contains (p))
            continue;
        const Point local = p - l.bounds.topLeft();
        for (std::size_t i = 0; i < l.itemRects.size(); ++i)
            if (l.itemRects[i].contains (local))
                return { li, int (i) };
        return { li, -1 };
    }
    return { -1, -1 };
}

void MenuPopup::closeAbove (std::size_t level)
{
    // Keeps levels 0 to level; changes is incremented only when something was closed.
    if (open.size() > level + 1)
    {
        open.resize (level + 1);
        ++changes;
    }
}

void MenuPopup::setHighlight (std::size_t level, int position)
{
    if (open[level].highlighted != position)
    {
        open[level].highlighted = position;
        ++changes;
    }
}

void MenuPopup::openSubMenu (std::size_t level, int position, bool highlightFirst)
{
    const auto& item = open[level].menu->getItems()[std::size_t (position)];
    if (! item.subMenu || item.disabled)
        return;
    // If the same sub-menu is already open, it stays as it is and keeps its highlight instead of
    // being laid out again.
    if (open.size() > level + 1 && open[level + 1].menu == item.subMenu.get())
        return;
    closeAbove (level);
    item.subMenu->aboutToShow();
    // Item rectangles are relative to their level, so the item is moved into screen coordinates
    // before the sub-menu is placed beside it.
    const Rect itemRect = open[level].itemRects[std::size_t (position)].translated (open[level].bounds.left,
                                                                                     open[level].bounds.top);
    open.push_back (layout (*item.subMenu, {}, &itemRect));
    if (highlightFirst)
        open.back().highlighted = nextSelectable (open.back(), -1, 1);
    ++changes;
}

void MenuPopup::choose (std::size_t level, int position)
{
    const Level& l = open[level];
    if (! selectable (l, position))
        return;
    // Choosing a sub-menu item opens that sub-menu with its first selectable item highlighted; the
    // menu does not end.
    if (l.menu->getItems()[std::size_t (position)].subMenu)
    {
        openSubMenu (level, position, true);
        return;
    }
    choice = MenuChoice { l.menu, l.menu->indexOfPosition (position) };
    done = true;
    ++changes;
}

void MenuPopup::cancel()
{
    choice.reset();
    done = true;
    ++changes;
}

void MenuPopup::pointerMoved (Point p)
{
    if (done) return;
    // Arms once the pointer has moved more than 3 pixels on either axis from the opening point.
    // For a menu opened at (100, 100), a release at (102, 101) with no press or key chooses
    // nothing.
    if (std::abs (p.x - opening.x) > 3 || std::abs (p.y - opening.y) > 3)
        armed = true;
    const auto [li, pos] = hit (p);
    if (li < 0)
    {
        // Outside every level: keep the open sub-menus, drop the deepest highlight.
        setHighlight (open.size() - 1, -1);
        return;
    }
    const std::size_t level = std::size_t (li);
    if (pos >= 0 && selectable (open[level], pos))
    {
        setHighlight (level, pos);
        // Hovering a sub-menu item opens the sub-menu without highlighting anything in it;
        // hovering any other item closes the deeper levels.
        if (open[level].menu->getItems()[std::size_t (pos)].subMenu)
            openSubMenu (level, pos, false);
        else
            closeAbove (level);
    }
    else
    {
        setHighlight (level, -1);
    }
}

void MenuPopup::pointerPressed (Point p)
{
    if (done) return;
    const auto [li, pos] = hit (p);
    // A press outside every level cancels the menu. A press inside only arms it and updates the
    // highlight; the choice waits for the release.
    if (li < 0)
    {
        cancel();
        return;
    }
    armed = true;
    if (pos >= 0)
        pointerMoved (p);
}

void MenuPopup::pointerReleased (Point p)
{
    if (done || ! armed) return;
    const auto [li, pos] = hit (p);
    // A release over a sub-menu item or a border chooses nothing, since sub-menus open by
    // hovering; choose itself ignores separators and disabled items.
    if (li >= 0 && pos >= 0 && ! open[std::size_t (li)].menu->getItems()[std::size_t (pos)].subMenu)
        choose (std::size_t (li), pos);
}

void MenuPopup::key (const KeyCode& k)
{
    if (done) return;
    armed = true;
    // Keys act on the deepest open level.
    const std::size_t level = open.size() - 1;
    Level& l = open[level];
    switch (k.virt)
    {
        case vkDown:
            setHighlight (level, nextSelectable (l, l.highlighted, 1));
            break;
        case vkUp:
            // With nothing highlighted, Up starts from one past the end, so it lands on the last
            // selectable item.
            setHighlight (level, l.highlighted < 0 ? nextSelectable (l, int (l.menu->getItems().size()), -1)
                                                   : nextSelectable (l, l.highlighted, -1));
            break;
        case vkHome:
            setHighlight (level, nextSelectable (l, -1, 1));
            break;
        case vkEnd:
            setHighlight (level, nextSelectable (l, int (l.menu->getItems().size()), -1));
            break;
        case vkRight:
            if (l.highlighted >= 0)
                openSubMenu (level, l.highlighted, true);
            break;
        case vkLeft:
            // Left closes the deepest sub-menu but never the root; Escape does the same and
            // cancels the menu only at the root.
            if (level > 0) closeAbove (level - 1);
            break;
        case vkEscape:
            if (level > 0) closeAbove (level - 1);
            else cancel();
            break;
        case vkReturn:
        case vkEnter:
        case vkSpace:
            if (l.highlighted >= 0)
                choose (level, l.highlighted);
            break;
        default:
            // A key whose virtual code is not listed above still chooses if it carries a space
            // character.
            if (k.character == ' ' && l.highlighted >= 0)
                choose (level, l.highlighted);
            break;
    }
}

void MenuPopup::drawLevel (DrawContext& dc, std::size_t index) const
{
    const Level& l = open[index];
    // Drawing uses level-local coordinates, the same as the item rectangles.
    const Rect box { 0, 0, l.bounds.width(), l.bounds.height() };
    dc.setFillColor (style.background);
    dc.fillRect (box);
    dc.setLineWidth (style.border);
    dc.setLineStyle (LineStyle::solid);
    dc.setFrameColor (style.borderColor);
    dc.drawRect (box);
    dc.setFont (style.font);
    const auto& items = l.menu->getItems();
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const Rect r = l.itemRects[i];
        const auto& item = items[i];
        if (item.separator)
        {
            dc.setFillColor (style.separator);
            // The separator is a line as thick as the border and at least one pixel, inset 4
            // pixels and centred vertically in its slot.
            dc.fillRect (Rect::fromSize (r.left + 4, r.top + r.height() / 2, r.width() - 8, std::max (1, style.border)));
            continue;
        }
        const bool lit = int (i) == l.highlighted;
        if (lit)
        {
            dc.setFillColor (style.highlight);
            dc.fillRect (r);
        }
        dc.setFontColor (item.disabled ? style.disabledText : lit ? style.highlightText : style.text);
        // The text stops one item height short of the right edge, leaving room for the arrow.
        dc.drawString (item.text, Rect { r.left + style.horizontalPadding, r.top, r.right - style.itemHeight, r.bottom },
                       Align::left);
        if (item.subMenu)
        {
            // A small right-pointing triangle.
            cairo_t* cr = dc.cairo();
            // The arrow's size and centre scale with the item: for a 20-pixel item, s is 5, so the
            // arrow is 5 wide and 10 tall, centred 10 pixels from the right edge.
            const double s = r.height() / 4.0, cx = r.right - r.height() / 2.0, cy = r.top + r.height() / 2.0;
            const Color c = lit ? style.highlightText : style.text;
            cairo_new_path (cr);
            cairo_move_to (cr, cx - s / 2, cy - s);
            cairo_line_to (cr, cx + s / 2, cy);
            cairo_line_to (cr, cx - s / 2, cy + s);
            cairo_close_path (cr);
            // Channels are converted from 0–255 bytes to cairo's 0–1 range; the arrow of a
            // disabled item uses the normal text colour.
            cairo_set_source_rgba (cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
            cairo_fill (cr);
        }
    }
}
} // namespace gui
