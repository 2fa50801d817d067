#pragma once
// gui::TooltipSupport: shows the tool-tip text of the view under the pointer
// once the pointer has rested on that view for a delay, follows changes of
// the text while shown, and hides it when the pointer moves to another view,
// leaves the frame or a button is pressed (after a click it comes back once
// the pointer has rested for the delay again).

#include "gui/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gui
{
class Bitmap;
class Frame;
class View;

/// A tool-tip window's picture, the same on every window system: a bitmap
/// of the size the text needs, drawn.
std::unique_ptr<Bitmap> drawTooltip (const std::string& text);

class TooltipSupport
{
public:
    using Clock = std::function<std::uint32_t()>;

    /// clock: milliseconds (a monotonic clock when not given).
    TooltipSupport (Frame& frame, std::uint32_t delayMs, Clock clock = {});

    /// Called from the frame's idle with the pointer position and the view under it.
    void idle (Point mouse, View* hovered);
    void mouseDown();
    void hide();
    void viewRemoved (View* view);

    bool isShown() const noexcept { return shown; }
    const std::string& shownText() const noexcept { return text; }
    std::uint32_t getDelay() const noexcept { return delay; }

private:
    Frame& frame;
    std::uint32_t delay;
    Clock clock;
    View* current = nullptr;
    std::uint32_t since = 0;
    bool shown = false;
    std::string text;
};
} // namespace gui
