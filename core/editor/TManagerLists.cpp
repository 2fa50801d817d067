/*
 * Draws the manager screen's lists from the preset browser's snapshot and turns mouse input into
 * browser calls and optional hooks. TManagerList holds the browser, the skin's scale index and
 * font, and draws one cell. TColumnList adds a scroll position counted in entries, a bottom strip
 * with a thumb, and the click and wheel routing. It leaves count, currentEntry, clickEntry and
 * wheelStep to TPresetManager (the browser's shown slots) and TFindManager (the snapshot's search
 * results). TBankManager scrolls its single folder column in pixels with a side bar. A
 * scroll-to-current request only takes effect at the start of the next draw.
 */
#include "core/editor/TManagerLists.h"

#include "core/editor/PresetMenuTable.h"
#include "gui/DrawContext.h"

#include <algorithm>
#include <cmath>

namespace kelvor
{
namespace list = skin::list;

namespace
{
// True only when every bit of flag is set, so left|shift needs both keys down.
bool has (gui::Buttons buttons, gui::Buttons flag) { return (buttons & flag) == flag; }
// When hi is below lo, lo wins: clampTo (5, 0, -1) gives 0.
int clampTo (int v, int lo, int hi) { return std::max (lo, std::min (v, hi)); }
// Only the direction counts here; callers scale the step themselves.
int wheelSign (float distance) { return distance > 0.0f ? 1 : (distance < 0.0f ? -1 : 0); }
} // namespace

// ---------------------------------------------------------------- TManagerList

TManagerList::TManagerList (const gui::Rect& size, PresetBrowser& b, const EditorSkin& skin)
    : gui::View (size), browser (b), scale (skin.scaleIndex()), font (skin.standardFont())
{
}

// scale indexes every per-scale list table, so it must be a valid index for all of them.
int TManagerList::rowHeight() const noexcept { return list::rowHeight[std::size_t (scale)]; }

void TManagerList::drawCell (gui::DrawContext& dc, const gui::Rect& cell, std::string_view text, bool current, bool marked,
                             int textOffset, int textRight) const
{
    // Current wins over marked for the fill, and only current changes the text colour, so a marked
    // row keeps the plain text colour.
    if (current || marked)
    {
        dc.setFillColor (colourOf (current ? skin::colour::listCurrentRow : skin::colour::listMarkedRow));
        dc.fillRect (cell);
    }
    dc.setFont (font);
    dc.setFontColor (colourOf (current ? skin::colour::listCurrentText : skin::colour::listText));
    // Names longer than the cell are cut at its edge.
    const gui::Rect textRect { cell.left + list::textIndent, cell.top + textOffset, textRight, cell.bottom + textOffset };
    dc.setClipRect (textRect);
    dc.drawString (text, textRect, gui::Align::left);
    // Reset so the clip does not cut later drawing of the same view.
    dc.resetClipRect();
}

// ---------------------------------------------------------------- TColumnList

TColumnList::TColumnList (const gui::Rect& size, PresetBrowser& b, const EditorSkin& skin, int rowCount, int slack)
    : TManagerList (size, b, skin), rows (rowCount), thumbSlack (slack)
{
}

// Largest scroll that still fills the last column. For example, with 4 columns of 17 and 100
// entries this is 100 - 68 + 17 = 49, and firstShown is 34, which shows entries 34 to 101 and so
// covers the last one, 99. With 10 entries it is negative, so 0.
int TColumnList::maximum() const { return std::max (count() - list::columns * rows + rows, 0); }

// Clamped, and redrawn only when the value actually changes.
void TColumnList::setScroll (int entries)
{
    const int s = clampTo (entries, 0, maximum());
    if (s != scroll)
    {
        scroll = s;
        setDirty();
    }
}

void TColumnList::resetScroll()
{
    scroll = 0;
    setDirty();
}

bool TColumnList::onStrip (gui::Point p) const
{
    // Any x counts; only the bottom strip height of this scale is tested.
    return p.y >= getRect().bottom - list::scrollStrip[std::size_t (scale)];
}

// Column x and width come from the per-scale tables; only the row y is uniform.
gui::Rect TColumnList::cellRect (int column, int row) const
{
    const gui::Rect& r = getRect();
    const int x = r.left + list::columnX[std::size_t (scale)][std::size_t (column)];
    const int y = r.top + row * rowHeight();
    return gui::Rect::fromSize (x, y, list::columnWidth[std::size_t (scale)][std::size_t (column)], rowHeight());
}

// Entries run down each column first. With 17 rows and firstShown 34, a click in column 1, row 2
// gives 2 + 17 + 34 = 53. The column uses an equal split of the width, and both indexes are
// clamped to the last one. The result can pass count(), so clickEntry checks the upper end.
int TColumnList::entryAt (gui::Point p) const
{
    const gui::Rect& r = getRect();
    if (! r.contains (p) || onStrip (p))
        return -1;
    const int row = std::min ((p.y - r.top) / rowHeight(), rows - 1);
    const int column = std::min ((p.x - r.left) / (r.width() / list::columns), list::columns - 1);
    return row + column * rows + firstShown();
}

// over is maximum() before clamping. The thumb travels over the width minus its own width and the
// slack. For example, scroll 49 of 49 with width 600, thumb 30 and slack 1 gives 1 + 569 = 570.
// The long long keeps scroll * track from overflowing.
int TColumnList::thumbLeft() const
{
    const int over = count() - list::columns * rows + rows;
    if (over <= 0)
        return 1;
    const int track = getWidth() - list::scrollStripThumb[std::size_t (scale)] - thumbSlack;
    return 1 + int ((long long) scroll * track / over);
}

void TColumnList::drawThumb (gui::DrawContext& dc) const
{
    const gui::Rect& r = getRect();
    const int h = list::scrollStrip[std::size_t (scale)];
    dc.setFillColor (colourOf (skin::colour::listThumb));
    dc.fillRect (gui::Rect::fromSize (r.left + thumbLeft(), r.bottom - h, list::scrollStripThumb[std::size_t (scale)], h));
}

// One-shot: the flag is cleared first. scroll is set directly, without setDirty, because this runs
// inside draw.
void TColumnList::applyScrollRequest()
{
    if (! scrollToCurrentRequested)
        return;
    scrollToCurrentRequested = false;
    const int entry = currentEntry();
    if (entry < 0)
    {
        scroll = 0;
        return;
    }
    const int shown = list::columns * rows;
    // A visible current entry leaves the scroll alone; otherwise the scroll jumps to its column's
    // first entry, capped at maximum(). For example, with 15 rows, entry 40 gives 30.
    if (entry < firstShown() || entry >= firstShown() + shown)
        scroll = std::min (entry / rows * rows, maximum());
}

// The whole width maps onto 0 … maximum(); max (1, …) avoids dividing by zero, and setScroll
// clamps points past the edges.
void TColumnList::dragTo (gui::Point p)
{
    const gui::Rect& r = getRect();
    setScroll (int ((long long) (p.x - r.left) * maximum() / std::max (1, r.width())));
}

gui::MouseResult TColumnList::onMouseDown (gui::Point p, gui::Buttons buttons)
{
    if (! getMouseEnabled())
        return gui::MouseResult::notHandled;
    if (onStrip (p))
    {
        // Shift-left is tested before plain left, because has (left) would also match it.
        // Shift-left jumps to the start or the end by half of the width.
        if (has (buttons, gui::mouse::left | gui::mouse::shift))
            setScroll (p.x - getRect().left < getWidth() / 2 ? 0 : maximum());
        else if (has (buttons, gui::mouse::doubleClick))
            setScroll (0);
        else if (has (buttons, gui::mouse::left))
        {
            dragging = true;
            dragTo (p);
            // Only the drag start returns handled, so the move and up events keep coming.
            return gui::MouseResult::handled;
        }
        return gui::MouseResult::handledNoFurtherEvents;
    }
    // Outside the view this is -1 and no click is passed on; the cell is redrawn either way.
    const int entry = entryAt (p);
    if (entry >= 0)
        clickEntry (entry, p, buttons);
    setDirty();
    return gui::MouseResult::handledNoFurtherEvents;
}

gui::MouseResult TColumnList::onMouseMoved (gui::Point p, gui::Buttons)
{
    // Moves count only after a drag began on the strip.
    if (! dragging)
        return gui::MouseResult::notHandled;
    dragTo (p);
    return gui::MouseResult::handled;
}

gui::MouseResult TColumnList::onMouseUp (gui::Point, gui::Buttons)
{
    dragging = false;
    return gui::MouseResult::handled;
}

// Zero is swallowed. Over the strip, the step scales with maximum() but is at least one entry:
// distance 2 with maximum 49 gives int (98 / 64) = 1. Positive (up) lowers the scroll. Over the
// entries the wheel steps through the hook with the sign inverted. Every wheel event is reported
// handled.
bool TColumnList::onWheel (gui::Point p, float distance, gui::Buttons)
{
    if (distance == 0.0f)
        return true;
    if (onStrip (p))
        setScroll (scroll - wheelSign (distance) * std::max (1, int (std::fabs (distance) * float (maximum()) / 64.0f)));
    else
        wheelStep (-wheelSign (distance));
    return true;
}

// ---------------------------------------------------------------- TPresetManager

TPresetManager::TPresetManager (const gui::Rect& size, PresetBrowser& b, const EditorSkin& skin)
    : TColumnList (size, b, skin, list::presetRows, 1), starDim (skin.bitmap (skin::id::starDim)),
      starLit (skin.bitmap (skin::id::starLit))
{
}

int TPresetManager::count() const { return int (browser.shownSlots().size()); }

// Returns the list position, not the slot, of the first shown preset whose name isCurrent accepts.
int TPresetManager::currentEntry() const
{
    const LibrarySnapshot& s = browser.snapshot();
    const std::vector<int> slots = browser.shownSlots();
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (s.isCurrent (s.presets[std::size_t (slots[i])].name))
            return int (i);
    return -1;
}

void TPresetManager::draw (gui::DrawContext& dc)
{
    applyScrollRequest();
    const LibrarySnapshot& s = browser.snapshot();
    const std::vector<int> slots = browser.shownSlots();
    const std::size_t si = std::size_t (scale);
    const int first = firstShown();
    for (int column = 0; column < list::columns; ++column)
        for (int row = 0; row < rows; ++row)
        {
            // The entry number passed to numberedName is the list position, not the slot.
            // Positions past the shown slots are skipped.
            const int entry = column * rows + row + first;
            if (entry >= int (slots.size()))
                continue;
            const LibrarySnapshot::Preset& p = s.presets[std::size_t (slots[std::size_t (entry)])];
            const gui::Rect cell = cellRect (column, row);
            const int starLeft = cell.right - list::starZone[si] + list::starIndent;
            drawCell (dc, cell, presetmenu::numberedName (entry, p.name), s.isCurrent (p.name), p.selected, list::textOffset[si],
                      cell.right - list::starZone[si]);
            // Starred-only mode lights every star. A null bitmap draws nothing.
            if (const auto& star = (browser.starredOnly || p.starred) ? starLit : starDim)
            {
                // Centred in the row, then raised by the scale's starRaise.
                const gui::Rect dest = gui::Rect::fromSize (starLeft, cell.top - list::starRaise[si] + (rowHeight() - star->height()) / 2,
                                                            star->width(), star->height());
                dc.drawBitmap (*star, dest);
            }
        }
    drawThumb (dc);
}

// Finds the column by the same equal split as entryAt, then tests the last starZone pixels of that
// column's table cell.
bool TPresetManager::inStarZone (gui::Point p) const
{
    const gui::Rect& r = getRect();
    const int column = std::min ((p.x - r.left) / (r.width() / list::columns), list::columns - 1);
    const gui::Rect cell = cellRect (column, 0);
    return p.x >= cell.right - list::starZone[std::size_t (scale)] && p.x < cell.right;
}

// The star zone wins for any button, then control-left toggles one preset, then shift-left selects
// a range (not in date order). Anything else loads the preset and moves both ends to it.
void TPresetManager::clickEntry (int entry, gui::Point p, gui::Buttons buttons)
{
    const std::vector<int> slots = browser.shownSlots();
    if (entry >= int (slots.size()))
        return;
    const int slot = slots[std::size_t (entry)];
    if (inStarZone (p))
        browser.toggleStar (slot);
    else if (has (buttons, gui::mouse::left | gui::mouse::control))
        browser.toggleSelected (slot);
    else if (has (buttons, gui::mouse::left | gui::mouse::shift) && ! browser.dateOrder)
    {
        // With no anchor, a shift-click starts a new range at this entry and clears the selection.
        if (selectionAnchor < 0)
        {
            selectionAnchor = selectionEnd = entry;
            browser.selectOnly ({});
            return;
        }
        selectionEnd = entry;
        // The ends are sorted, so the anchor becomes the smaller one: anchor 5 with a shift-click
        // on 2 selects positions 2 to 5.
        if (selectionEnd < selectionAnchor)
            std::swap (selectionAnchor, selectionEnd);
        selectionEnd = std::min (selectionEnd, int (slots.size()) - 1);
        // The presets shown between the two ends: in starred-only mode these
        // are starred presets, not the folder's slots at those positions.
        browser.selectOnly (std::vector<int> (slots.begin() + selectionAnchor, slots.begin() + selectionEnd + 1));
    }
    else
    {
        selectionAnchor = selectionEnd = entry;
        browser.load ({ browser.snapshot().currentFolderName, browser.snapshot().presets[std::size_t (slot)].name });
    }
}

// The hook is optional; without it the wheel does nothing.
void TPresetManager::wheelStep (int delta)
{
    if (browser.hooks().stepPreset)
        browser.hooks().stepPreset (delta);
}

// ---------------------------------------------------------------- TFindManager

TFindManager::TFindManager (const gui::Rect& size, PresetBrowser& b, const EditorSkin& skin)
    : TColumnList (size, b, skin, list::resultRows, 2)
{
}

int TFindManager::count() const { return int (browser.snapshot().results.size()); }

// Prefers the exact current preset, then the first result in the current folder, then none.
int TFindManager::currentEntry() const
{
    const LibrarySnapshot& s = browser.snapshot();
    for (std::size_t i = 0; i < s.results.size(); ++i)
        if (s.isCurrent (s.results[i]))
            return int (i);
    for (std::size_t i = 0; i < s.results.size(); ++i)
        if (s.inCurrentFolder (s.results[i]))
            return int (i);
    return -1;
}

void TFindManager::draw (gui::DrawContext& dc)
{
    applyScrollRequest();
    const LibrarySnapshot& s = browser.snapshot();
    const std::size_t si = std::size_t (scale);
    const int first = firstShown();
    for (int column = 0; column < list::columns; ++column)
        for (int row = 0; row < rows; ++row)
        {
            const int entry = column * rows + row + first;
            if (entry >= int (s.results.size()))
                continue;
            const library::KeyParts& r = s.results[std::size_t (entry)];
            const gui::Rect cell = cellRect (column, row);
            // Results in the current folder are tinted; the text may use the whole cell, since
            // there is no star.
            drawCell (dc, cell, r.preset, s.isCurrent (r), s.inCurrentFolder (r), list::textOffset[si], cell.right);
        }
    drawThumb (dc);
}

void TFindManager::clickEntry (int entry, gui::Point, gui::Buttons buttons)
{
    const LibrarySnapshot& s = browser.snapshot();
    // Below the last result there is nothing to load.
    if (! has (buttons, gui::mouse::left) || entry >= int (s.results.size()))
        return;
    // Copied, so the hook gets the key that was loaded whatever load does to the snapshot.
    const library::KeyParts key = s.results[std::size_t (entry)];
    browser.load (key);
    if (browser.hooks().resultClicked)
        browser.hooks().resultClicked (key);
}

void TFindManager::wheelStep (int delta)
{
    if (browser.hooks().stepResult)
        browser.hooks().stepResult (delta);
}

// ---------------------------------------------------------------- TBankManager

TBankManager::TBankManager (const gui::Rect& size, PresetBrowser& b, const EditorSkin& skin) : TManagerList (size, b, skin) {}

// The scroll column on the right is left out of the rows.
int TBankManager::listWidth() const noexcept { return getWidth() - list::scrollColumn[std::size_t (scale)]; }

// The thumb is one row tall, so the pixel scroll runs over the height minus a row. The minimum of
// 1 keeps the division in firstShown valid.
int TBankManager::range() const noexcept { return std::max (getHeight() - rowHeight(), 1); }

int TBankManager::firstShown() const
{
    const int folders = int (browser.snapshot().folders.size());
    if (folders < list::folderRows)
        return 0;
    // Maps pixels linearly onto the hidden folders. For example, with 30 folders, 18 rows and
    // range 300, scroll 150 gives 150 × 12 / 300 = 6.
    return int ((long long) scroll * (folders - list::folderRows) / range());
}

void TBankManager::setScroll (int pixels)
{
    const int s = clampTo (pixels, 0, range());
    if (s != scroll)
    {
        scroll = s;
        setDirty();
    }
}

void TBankManager::scrollToFolder (int folder)
{
    const int folders = int (browser.snapshot().folders.size());
    if (folders < list::folderRows || folder < 0)
        return;
    const int first = firstShown();
    if (folder >= first && folder < first + list::folderRows)
        return;
    // The smallest scroll position that shows the folder first.
    const int over = folders - list::folderRows;
    // Rounds up, so that firstShown maps back exactly. With over 12 and range 300, folder 7 gives
    // 2111 / 12 = 175, and 175 × 12 / 300 = 7. Folders past over scroll to the end.
    setScroll (int (((long long) std::min (folder, over) * range() + over - 1) / over));
}

void TBankManager::draw (gui::DrawContext& dc)
{
    const LibrarySnapshot& s = browser.snapshot();
    const gui::Rect& r = getRect();
    const std::size_t si = std::size_t (scale);
    const int first = firstShown();
    for (int row = 0; row < list::folderRows; ++row)
    {
        const int folder = first + row;
        // break, not continue: later rows are further past the end.
        if (folder >= int (s.folders.size()))
            break;
        const gui::Rect cell = gui::Rect::fromSize (r.left, r.top + row * rowHeight(), listWidth(), rowHeight());
        // Folders with a search result are tinted only in find mode.
        const bool hit = browser.findMode && s.folderHasResult[std::size_t (folder)];
        drawCell (dc, cell, s.folders[std::size_t (folder)], folder == s.currentFolder, hit, list::folderTextOffset[si],
                  cell.right);
    }
    const int column = list::scrollColumn[si];
    const int thumb = list::scrollColumnThumb[si];
    dc.setFillColor (colourOf (skin::colour::listThumb));
    // The thumb is drawn one row tall at top + scroll, so scroll ≤ range keeps it inside the view.
    dc.fillRect (gui::Rect::fromSize (r.right - column + (column - thumb) / 2, r.top + scroll, thumb, rowHeight()));
}

gui::MouseResult TBankManager::onMouseDown (gui::Point p, gui::Buttons buttons)
{
    const gui::Rect& r = getRect();
    if (p.x >= r.left + listWidth())
    {
        if (has (buttons, gui::mouse::left | gui::mouse::shift))
            setScroll (p.y - r.top < range() / 2 ? 0 : range());
        else if (has (buttons, gui::mouse::doubleClick))
            setScroll (0);
        else if (has (buttons, gui::mouse::left))
        {
            dragging = true;
            setScroll (p.y - r.top);
            return gui::MouseResult::handled;
        }
        return gui::MouseResult::handledNoFurtherEvents;
    }
    // The row under the point, offset by the first folder shown.
    const int folder = firstShown() + (p.y - r.top) / rowHeight();
    // The hook is called only when selectFolder reports success.
    if (folder < int (browser.snapshot().folders.size()) && browser.selectFolder (folder))
    {
        if (browser.hooks().folderClicked)
            browser.hooks().folderClicked();
    }
    setDirty();
    return gui::MouseResult::handledNoFurtherEvents;
}

gui::MouseResult TBankManager::onMouseMoved (gui::Point p, gui::Buttons)
{
    if (! dragging)
        return gui::MouseResult::notHandled;
    setScroll (p.y - getRect().top);
    return gui::MouseResult::handled;
}

gui::MouseResult TBankManager::onMouseUp (gui::Point, gui::Buttons)
{
    dragging = false;
    return gui::MouseResult::handled;
}

bool TBankManager::onWheel (gui::Point p, float distance, gui::Buttons)
{
    if (distance == 0.0f)
        return true;
    if (p.x >= getRect().left + listWidth())
        setScroll (scroll - wheelSign (distance) * int (std::fabs (distance) * float (range()) / 64.0f));
    else if (browser.hooks().stepFolder)
        // The folder steps go through the editor's rate limit: each loads a
        // preset and may create "Default" in an empty folder.
        browser.hooks().stepFolder (-wheelSign (distance));
    return true;
}
} // namespace kelvor
