#pragma once
// gui::OffscreenWindow: a frame's window as an image in memory. Tests and the
// screenshot tools send it synthetic mouse, wheel and key events, read its
// pixels and save it as PNG. Pop-up menus opened meanwhile are driven by a
// script of steps queued beforehand; without one they are cancelled.

#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "gui/PlatformWindow.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui
{
class OffscreenWindow final : public PlatformWindow
{
public:
    /// One scripted step of a pop-up menu: a key, a pointer move, press or
    /// release at a frame point, or a click on the entry of the open level
    /// that shows a text (a cancel when none does).
    struct MenuStep
    {
        enum Kind { key, move, press, release, choose } kind = key;
        KeyCode keyCode;
        Point point;
        std::string text;

        static MenuStep keyStep (unsigned char virt) { return { key, KeyCode { 0, virt, 0 }, {}, {} }; }
        static MenuStep clickAt (Point p) { return { press, {}, p, {} }; }
        static MenuStep chooseText (std::string entry) { return { choose, {}, {}, std::move (entry) }; }
    };

    /// Creates the window and gives it to the frame; the frame owns it.
    static OffscreenWindow& attach (Frame& frame);

    explicit OffscreenWindow (Frame& frame);

    // --- synthetic input, in frame coordinates ---
    void mouseDown (Point p, Buttons buttons, std::uint32_t timeMs = 0);
    void mouseMove (Point p, Buttons buttons = 0);
    void mouseUp (Point p, Buttons buttons = mouse::left);
    /// Press and release at one point.
    void click (Point p, Buttons buttons = mouse::left);
    /// Press at `from`, move in steps to `to`, release there.
    void drag (Point from, Point to, Buttons buttons = mouse::left, int steps = 8);
    bool wheel (Point p, float distance, Buttons buttons = 0);
    bool key (const KeyCode& key);
    /// Types a text as character keys.
    void type (const std::string& ascii);
    /// Input that arrives through the window system: it is handled at the
    /// frame's next idle (pumpEvents), as a real window's events are.
    void post (std::function<void()> input) { posted.push_back (std::move (input)); }
    void pumpEvents() override;

    /// Redraws what is dirty (the frame's idle).
    void render();
    const Bitmap& image() const noexcept { return canvas; }
    Color pixel (int x, int y) const { return canvas.pixel (x, y); }
    bool savePng (const std::string& path) const { return canvas.savePng (path); }

    // --- pop-up menus ---
    void queueMenuSteps (std::vector<MenuStep> steps);
    /// The screen pop-ups are laid out in, in frame coordinates (the frame's
    /// own area unless set): a larger one lets a menu hang below the frame.
    void setScreen (const Rect& area) { screen = area; }
    /// The screen with the frame image at its place and the last pop-up drawn
    /// over it, as it looked before its final step.
    const Bitmap* lastPopupImage() const noexcept { return popupImage.get(); }
    int popupCount() const noexcept { return popups; }
    /// The entries of the last pop-up's top level, written as they are added
    /// ("-" a separator, "-G" before a disabled entry).
    const std::vector<std::string>& lastPopupEntries() const noexcept { return popupEntries; }

    // --- state a test sets ---
    void setKeyDown (VirtualKey key, bool down);
    void setActive (bool a) noexcept { active = a; }
    const std::string& tooltipText() const noexcept { return tooltip; }
    bool tooltipShown() const noexcept { return tooltipVisible; }
    /// Counts paint calls and painted pixels (to check that only dirty views redraw).
    int paintCount() const noexcept { return paints; }
    long long paintedPixels() const noexcept { return pixelsPainted; }

    // --- PlatformWindow ---
    void paint (const std::vector<Rect>& areas) override;
    Point mousePosition() const override { return mouse; }
    std::optional<MenuChoice> runPopupMenu (OptionMenu& menu, Point where, const MenuStyle& style) override;
    void showTooltip (const std::string& text, Point where) override;
    void hideTooltip() override;
    bool isKeyDown (VirtualKey key) const override;
    bool isActive() const override { return active; }

private:
    Frame& frame;
    Bitmap canvas;
    Point mouse { -1, -1 };
    Buttons held = 0;
    std::deque<MenuStep> menuSteps;
    std::deque<std::function<void()>> posted;
    std::optional<Rect> screen;
    std::unique_ptr<Bitmap> popupImage;
    int popups = 0;
    std::vector<std::string> popupEntries;
    std::vector<VirtualKey> keysDown;
    bool active = true;
    std::string tooltip;
    bool tooltipVisible = false;
    int paints = 0;
    long long pixelsPainted = 0;
};
} // namespace gui
