/*
 * Tracks which view the pointer rests on across idle calls and asks the frame's window to show
 * that view's tooltip once the pointer has stayed for the delay. The state kept is the hovered
 * view, the time the hover or last click began, and whether a tip is shown and with what text.
 * drawTooltip separately renders a text into a framed bitmap.
 */
#include "gui/TooltipSupport.h"

#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"

#include <chrono>

namespace gui
{
std::unique_ptr<Bitmap> drawTooltip (const std::string& text)
{
    const auto font = Font::create ("Arial", 12);
    int w = 0;
    {
        // The text is measured on a throwaway 1×1 bitmap. The 12 extra pixels are 6 of padding on
        // each side.
        Bitmap measure (1, 1);
        DrawContext m (measure);
        m.setFont (font);
        w = m.getStringWidth (text) + 12;
    }
    const int h = 20;
    auto picture = std::make_unique<Bitmap> (w, h);
    DrawContext dc (*picture);
    dc.clear ({ 250, 250, 240, 255 });
    dc.setFrameColor ({ 90, 90, 90, 255 });
    dc.drawRect ({ 0, 0, w, h });
    dc.setFont (font);
    dc.setFontColor ({ 20, 20, 20, 255 });
    dc.drawString (text, { 6, 0, w - 6, h }, Align::left);
    return picture;
}

TooltipSupport::TooltipSupport (Frame& f, std::uint32_t delayMs, Clock c) : frame (f), delay (delayMs), clock (std::move (c))
{
    if (! clock)
        clock = [] {
            // The default clock is steady_clock milliseconds truncated to 32 bits. The unsigned
            // subtraction in idle still gives the right elapsed time across a wrap.
            return std::uint32_t (std::chrono::duration_cast<std::chrono::milliseconds> (
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
        };
}

void TooltipSupport::idle (Point mouse, View* hovered)
{
    const std::uint32_t now = clock();
    // A new hovered view hides any tip and restarts the timer, and nothing is shown on this call.
    if (hovered != current)
    {
        hide();
        current = hovered;
        since = now;
        return;
    }
    if (current == nullptr)
        return;
    const std::string& wanted = current->getTooltipText();
    if (wanted.empty())
    {
        hide();
        return;
    }
    // The same text is already shown. A changed text while a tip is shown appears at once, without
    // waiting for the delay.
    if (shown && wanted == text)
        return;
    if (shown || now - since >= delay)
    {
        text = wanted;
        shown = true;
        if (PlatformWindow* w = frame.getWindow())
            w->showTooltip (text, mouse);
    }
}

void TooltipSupport::mouseDown()
{
    // A click hides the tip; it comes back after the delay if the pointer stays.
    hide();
    since = clock();
}

void TooltipSupport::hide()
{
    if (shown)
    {
        shown = false;
        text.clear();
        if (PlatformWindow* w = frame.getWindow())
            w->hideTooltip();
    }
}

void TooltipSupport::viewRemoved (View* view)
{
    // A removed view is forgotten so that idle never calls into it.
    if (view == current)
    {
        hide();
        current = nullptr;
    }
}
} // namespace gui
