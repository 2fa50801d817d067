#pragma once
// The manager screen's three lists, drawn from the preset browser's snapshot
// of the library:
// - TBankManager: the folders, one column of 18 rows with a vertical scroll
//   bar at the right; a click selects a folder, the wheel steps folders;
// - TPresetManager: the current folder's presets ("001 Name"), 4 columns of
//   17 rows with a star at each cell's right end and a horizontal scroll bar;
//   clicks load, control-clicks and shift-clicks select, a click on a star
//   toggles it;
// - TFindManager: the search results, 4 columns of 15 rows; a click loads.
// Their geometry and colours are the skin's list tables. All three redraw
// themselves after a change.

#include "core/editor/EditorSkin.h"
#include "core/editor/PresetBrowser.h"
#include "gui/View.h"

#include <memory>

namespace kelvor
{
/// What the three lists share: the browser, the skin's font and colours, and
/// the row geometry of their scale.
class TManagerList : public gui::View
{
public:
    TManagerList (const gui::Rect& size, PresetBrowser& browser, const EditorSkin& skin);

protected:
    int rowHeight() const noexcept;
    /// Fills a row's part and draws its text: the current item lit, a marked item tinted.
    void drawCell (gui::DrawContext& dc, const gui::Rect& cell, std::string_view text, bool current, bool marked,
                   int textOffset, int textRight) const;

    PresetBrowser& browser;
    int scale;
    std::shared_ptr<const gui::Font> font;
};

/// The preset and result lists: columns of `rows` entries, scrolled by
/// whole columns with the strip at the bottom.
class TColumnList : public TManagerList
{
public:
    TColumnList (const gui::Rect& size, PresetBrowser& browser, const EditorSkin& skin, int rows, int thumbSlack);

    /// Scroll position in entries (0 … maximum()).
    int scrollPosition() const noexcept { return scroll; }
    int maximum() const;
    void resetScroll();
    /// The next drawing shows the current entry (scrolls to its column when it is not visible).
    void requestScrollToCurrent() { scrollToCurrentRequested = true; setDirty(); }
    /// The first entry shown: the start of the column the scroll position is in.
    int firstShown() const noexcept { return scroll / rows * rows; }
    /// The entry at a point of the list part, or -1 (on the strip, outside).
    int entryAt (gui::Point p) const;
    /// The left edge of the strip's thumb, relative to the list.
    int thumbLeft() const;

    gui::MouseResult onMouseDown (gui::Point, gui::Buttons) override;
    gui::MouseResult onMouseMoved (gui::Point, gui::Buttons) override;
    gui::MouseResult onMouseUp (gui::Point, gui::Buttons) override;
    bool onWheel (gui::Point, float distance, gui::Buttons) override;

protected:
    virtual int count() const = 0;
    /// The entry the scroll-to-current request shows, or -1.
    virtual int currentEntry() const = 0;
    virtual void clickEntry (int entry, gui::Point, gui::Buttons) = 0;
    /// The wheel over the list: a step of -1 (up) or +1.
    virtual void wheelStep (int delta) = 0;
    /// Scrolls to the current entry when asked to and it is not visible.
    void applyScrollRequest();
    void drawThumb (gui::DrawContext& dc) const;
    bool onStrip (gui::Point p) const;
    gui::Rect cellRect (int column, int row) const;

    const int rows;

private:
    void setScroll (int entries);
    void dragTo (gui::Point p);

    const int thumbSlack;
    int scroll = 0;
    bool dragging = false;
    bool scrollToCurrentRequested = false;
};

class TPresetManager final : public TColumnList
{
public:
    TPresetManager (const gui::Rect& size, PresetBrowser& browser, const EditorSkin& skin);

    void draw (gui::DrawContext&) override;
    /// Selection anchor and end, as positions of the list (-1 = none).
    int anchor() const noexcept { return selectionAnchor; }
    int end() const noexcept { return selectionEnd; }
    /// The list shows other presets (another mode or folder): the next shift-click starts a new range.
    void forgetSelectionEnds() noexcept { selectionAnchor = selectionEnd = -1; }

private:
    int count() const override;
    int currentEntry() const override;
    void clickEntry (int entry, gui::Point, gui::Buttons) override;
    void wheelStep (int delta) override;
    bool inStarZone (gui::Point p) const;

    std::shared_ptr<gui::Bitmap> starDim, starLit;
    int selectionAnchor = -1;
    int selectionEnd = -1;
};

class TFindManager final : public TColumnList
{
public:
    TFindManager (const gui::Rect& size, PresetBrowser& browser, const EditorSkin& skin);

    void draw (gui::DrawContext&) override;

private:
    int count() const override;
    int currentEntry() const override;
    void clickEntry (int entry, gui::Point, gui::Buttons) override;
    void wheelStep (int delta) override;
};

class TBankManager final : public TManagerList
{
public:
    TBankManager (const gui::Rect& size, PresetBrowser& browser, const EditorSkin& skin);

    void draw (gui::DrawContext&) override;
    gui::MouseResult onMouseDown (gui::Point, gui::Buttons) override;
    gui::MouseResult onMouseMoved (gui::Point, gui::Buttons) override;
    gui::MouseResult onMouseUp (gui::Point, gui::Buttons) override;
    bool onWheel (gui::Point, float distance, gui::Buttons) override;

    /// Scroll position in pixels (0 … range()).
    int scrollPosition() const noexcept { return scroll; }
    int range() const noexcept;
    /// The first folder shown.
    int firstShown() const;
    /// Makes a folder the first row shown when it is not visible.
    void scrollToFolder (int folder);
    void scrollToCurrent() { scrollToFolder (browser.snapshot().currentFolder); }

private:
    int listWidth() const noexcept;
    void setScroll (int pixels);

    int scroll = 0;
    bool dragging = false;
};
} // namespace kelvor
