/*
 * Implements an in-memory window back end for a frame. Synthetic mouse, wheel and key calls record
 * the pointer position and held buttons, then pass the event to the frame's dispatchers. paint
 * draws the requested areas into a canvas bitmap and counts them. Posted closures wait in a queue
 * until pumpEvents runs them in order. runPopupMenu replays the queued menu steps against a
 * MenuPopup, composing an image of the screen before each step, and cancels the pop-up when the
 * steps run out before it closes.
 */
#include "gui/OffscreenWindow.h"

#include "gui/DrawContext.h"

#include <algorithm>

namespace gui
{
void OffscreenWindow::pumpEvents()
{
    while (! posted.empty())
    {
        // The input is moved out and popped before it runs. The loop checks the queue again after
        // each one, so input posted while it runs is handled in this same call.
        auto input = std::move (posted.front());
        posted.pop_front();
        input();
    }
}

OffscreenWindow& OffscreenWindow::attach (Frame& frame)
{
    auto window = std::make_unique<OffscreenWindow> (frame);
    // The reference is taken before ownership moves into the frame, because `window` is empty
    // after the move.
    OffscreenWindow& ref = *window;
    frame.setWindow (std::move (window));
    return ref;
}

// The canvas gets the frame's width and height as they are at construction.
OffscreenWindow::OffscreenWindow (Frame& f) : frame (f), canvas (f.getWidth(), f.getHeight()) {}

void OffscreenWindow::mouseDown (Point p, Buttons buttons, std::uint32_t timeMs)
{
    mouse = p;
    // Only the bits in mouse::anyButton are kept, so the moves that follow report the pressed
    // buttons even when their caller passes none.
    held = buttons & mouse::anyButton;
    frame.dispatchMouseDown (p, buttons, timeMs);
}

void OffscreenWindow::mouseMove (Point p, Buttons buttons)
{
    mouse = p;
    // The held buttons are added in, so the moves of a drag carry the buttons that were pressed.
    frame.dispatchMouseMoved (p, buttons | held);
}

void OffscreenWindow::mouseUp (Point p, Buttons buttons)
{
    mouse = p;
    // Every held button is cleared, whichever buttons this release names.
    held = 0;
    frame.dispatchMouseUp (p, buttons);
}

void OffscreenWindow::click (Point p, Buttons buttons)
{
    mouseDown (p, buttons);
    // The release drops the doubleClick bit, so only the press carries it.
    mouseUp (p, buttons & ~mouse::doubleClick);
}

void OffscreenWindow::drag (Point from, Point to, Buttons buttons, int steps)
{
    mouseDown (from, buttons);
    // At least one step, so the division below never divides by zero.
    steps = std::max (steps, 1);
    for (int i = 1; i <= steps; ++i)
        mouseMove ({ from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps }, buttons);
    mouseUp (to, buttons);
}

bool OffscreenWindow::wheel (Point p, float distance, Buttons buttons)
{
    mouse = p;
    return frame.dispatchWheel (p, distance, buttons);
}

bool OffscreenWindow::key (const KeyCode& k)
{
    return frame.dispatchKeyDown (k);
}

void OffscreenWindow::type (const std::string& ascii)
{
    // Each byte becomes one key with the character code, vkSpace for a space and vkNone otherwise.
    // The unsigned char cast keeps bytes above 127 from turning negative. Whether each key was
    // handled is not checked.
    for (char c : ascii)
        key (KeyCode { (unsigned char) c, c == ' ' ? (unsigned char) vkSpace : (unsigned char) vkNone, 0 });
}

void OffscreenWindow::render()
{
    frame.idle();
}

void OffscreenWindow::paint (const std::vector<Rect>& areas)
{
    DrawContext dc (canvas);
    for (const Rect& r : areas)
    {
        frame.drawArea (dc, r);
        // The width is widened to long long before the multiply, so large areas do not overflow
        // int.
        pixelsPainted += (long long) r.width() * r.height();
    }
    ++paints;
}

void OffscreenWindow::queueMenuSteps (std::vector<MenuStep> steps)
{
    menuSteps.insert (menuSteps.end(), steps.begin(), steps.end());
}

std::optional<MenuChoice> OffscreenWindow::runPopupMenu (OptionMenu& menu, Point where, const MenuStyle& style)
{
    ++popups;
    // Each top-level item is written in addEntry's convention: "-" for a separator, "-G" in front
    // of a disabled entry, and the title for a sub-menu.
    popupEntries.clear();
    for (const OptionMenu::Item& item : menu.getItems())
        popupEntries.push_back (item.separator ? std::string ("-") : (item.disabled ? "-G" : "") + item.text);
    // Pop-ups are laid out in the frame's own rectangle unless setScreen gave a larger area.
    const Rect area = screen.value_or (frame.getRect());
    MenuPopup popup (menu, where, area, style);
    // Redraws the dirty parts of the frame so the canvas is current, then builds a new area-sized
    // image. It clears the image to black, draws the canvas shifted by the area's origin, and
    // draws each open level into its own bitmap at its bounds, outermost level first.
    auto snapshot = [&] {
        frame.redrawDirty();
        popupImage = std::make_unique<Bitmap> (area.width(), area.height());
        DrawContext dc (*popupImage);
        dc.clear ({ 0, 0, 0, 255 });
        dc.drawBitmap (canvas, canvas.bounds().translated (-area.left, -area.top));
        for (std::size_t i = 0; i < popup.levels().size(); ++i)
        {
            const Rect b = popup.levels()[i].bounds.translated (-area.left, -area.top);
            Bitmap level (b.width(), b.height());
            {
                DrawContext ldc (level);
                popup.drawLevel (ldc, i);
            }
            dc.drawBitmap (level, b);
        }
    };
    // A press is replayed as move, press and release at one point, so the popup's hover state
    // matches the click.
    auto clickAt = [&popup] (Point p) {
        popup.pointerMoved (p);
        popup.pointerPressed (p);
        popup.pointerReleased (p);
    };
    while (! popup.isDone() && ! menuSteps.empty())
    {
        const MenuStep step = menuSteps.front();
        menuSteps.pop_front();
        // The snapshot is taken before the step runs, so the image kept shows the pop-up as it was
        // before its final step.
        snapshot();
        switch (step.kind)
        {
            case MenuStep::key: popup.key (step.keyCode); break;
            case MenuStep::move: popup.pointerMoved (step.point); break;
            case MenuStep::press: clickAt (step.point); break;
            case MenuStep::release: popup.pointerReleased (step.point); break;
            case MenuStep::choose:
            {
                // Only the innermost open level is searched. Separators are skipped, and the first
                // entry whose text matches wins.
                const MenuPopup::Level& level = popup.levels().back();
                const auto& items = level.menu->getItems();
                std::size_t i = 0;
                while (i < items.size() && (items[i].separator || items[i].text != step.text))
                    ++i;
                if (i == items.size())
                {
                    // No entry shows the text, so the pop-up is cancelled.
                    popup.cancel();
                    break;
                }
                const Rect& r = level.itemRects[i];
                // Item rectangles are relative to their level. With level.bounds.left 100, r.left
                // 0 and r.width() 80, the click lands at x 140.
                clickAt ({ level.bounds.left + r.left + r.width() / 2, level.bounds.top + r.top + r.height() / 2 });
                break;
            }
        }
    }
    // The script ran out while the menu was still open: one last image is taken, then the menu is
    // cancelled.
    if (! popup.isDone())
    {
        snapshot();
        popup.cancel();
    }
    return popup.result();
}

// The position is ignored; only the text and the visibility are recorded.
void OffscreenWindow::showTooltip (const std::string& text, Point)
{
    tooltip = text;
    tooltipVisible = true;
}

void OffscreenWindow::hideTooltip()
{
    tooltipVisible = false;
}

void OffscreenWindow::setKeyDown (VirtualKey k, bool down)
{
    // Every copy of the key is erased first, so a key is listed at most once however often it is
    // set down.
    keysDown.erase (std::remove (keysDown.begin(), keysDown.end(), k), keysDown.end());
    if (down) keysDown.push_back (k);
}

bool OffscreenWindow::isKeyDown (VirtualKey k) const
{
    return std::find (keysDown.begin(), keysDown.end(), k) != keysDown.end();
}
} // namespace gui
