#pragma once
// gui::MenuPopup: the state of an open pop-up menu and its open sub-menus,
// independent of any window system. It lays the levels out inside a screen
// area, follows the pointer and the keyboard (arrows, Enter, Space, Escape),
// and draws each level. The X11 back end shows each level in its own
// override-redirect window; the offscreen back end drives it with scripted
// events.

#include "gui/DrawContext.h"
#include "gui/Events.h"
#include "gui/OptionMenu.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gui
{
/// The look of pop-up menus.
struct MenuStyle
{
    std::shared_ptr<const Font> font;
    int itemHeight = 20;
    int separatorHeight = 9;
    int horizontalPadding = 12;
    int border = 1;
    Color background { 38, 39, 42, 255 };
    Color borderColor { 86, 88, 92, 255 };
    Color text { 222, 222, 222, 255 };
    Color disabledText { 120, 121, 124, 255 };
    Color highlight { 176, 195, 0, 255 };
    Color highlightText { 20, 20, 20, 255 };
    Color separator { 70, 72, 76, 255 };

    /// The default style, its sizes multiplied by `scale` (1, 1.5 or 2).
    static MenuStyle standard (double scale = 1.0);
};

class MenuPopup
{
public:
    struct Level
    {
        OptionMenu* menu = nullptr;
        Rect bounds;                ///< in screen coordinates
        std::vector<Rect> itemRects; ///< per item position, relative to bounds
        int highlighted = -1;       ///< item position, -1 none
    };

    /// Opens the root level with its top left at `where` (moved to fit `screen`).
    MenuPopup (OptionMenu& root, Point where, const Rect& screen, MenuStyle style);

    const std::vector<Level>& levels() const noexcept { return open; }
    bool isDone() const noexcept { return done; }
    /// The choice once done; nothing after a cancel.
    const std::optional<MenuChoice>& result() const noexcept { return choice; }
    /// Counts changes, so a back end knows when to redraw or re-sync windows.
    unsigned changeCount() const noexcept { return changes; }

    void pointerMoved (Point screenPoint);
    void pointerPressed (Point screenPoint);
    void pointerReleased (Point screenPoint);
    /// Up, Down, Left, Right, Home, End, Return, Enter, Space, Escape.
    void key (const KeyCode& key);
    void cancel();

    /// Draws one level with its top left at (0, 0) of the context.
    void drawLevel (DrawContext& dc, std::size_t level) const;

private:
    Level layout (OptionMenu& menu, Point where, const Rect* parentItem) const;
    std::pair<int, int> hit (Point p) const; // level, item position
    void setHighlight (std::size_t level, int position);
    void openSubMenu (std::size_t level, int position, bool highlightFirst);
    void closeAbove (std::size_t level);
    void choose (std::size_t level, int position);
    int nextSelectable (const Level& l, int from, int step) const;
    bool selectable (const Level& l, int position) const;

    Rect screen;
    MenuStyle style;
    std::vector<Level> open;
    Point opening;
    bool armed = false; // a release only chooses after the pointer moved or pressed in the menu
    bool done = false;
    std::optional<MenuChoice> choice;
    unsigned changes = 0;
};
/// The windows a back end shows the open levels of a pop-up menu in, one a
/// level, kept in step with the menu: a level whose menu and place did not
/// change keeps its window, the others get new ones. `Window` has a `bounds`.
template <typename Window>
class MenuLevelWindows
{
public:
    using Make = std::function<std::unique_ptr<Window> (const Rect& bounds)>;
    using Redraw = std::function<void (Window&, std::size_t level)>;

    /// Makes and drops windows to match the menu's levels, then redraws each.
    void sync (const MenuPopup& popup, const Make& make, const Redraw& redraw)
    {
        const auto& levels = popup.levels();
        std::size_t keep = 0;
        while (keep < windows.size() && keep < levels.size() && shown[keep] == levels[keep].menu
               && windows[keep]->bounds == levels[keep].bounds)
            ++keep;
        windows.resize (keep);
        shown.resize (keep);
        for (std::size_t i = keep; i < levels.size(); ++i)
        {
            windows.push_back (make (levels[i].bounds));
            shown.push_back (levels[i].menu);
        }
        for (std::size_t i = 0; i < windows.size(); ++i)
            redraw (*windows[i], i);
    }
    std::size_t size() const noexcept { return windows.size(); }
    Window& operator[] (std::size_t level) const { return *windows[level]; }
    void clear()
    {
        windows.clear();
        shown.clear();
    }

private:
    std::vector<std::unique_ptr<Window>> windows;
    std::vector<const OptionMenu*> shown;
};
} // namespace gui
