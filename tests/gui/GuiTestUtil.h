#pragma once
// Small helpers shared by the toolkit tests.

#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace guitest
{
inline bool near (gui::Color a, gui::Color b, int tolerance = 2)
{
    return std::abs (a.r - b.r) <= tolerance && std::abs (a.g - b.g) <= tolerance && std::abs (a.b - b.b) <= tolerance
           && std::abs (a.a - b.a) <= tolerance;
}

/// A bitmap filled with one colour.
inline std::shared_ptr<gui::Bitmap> solid (int w, int h, gui::Color c)
{
    auto b = std::make_shared<gui::Bitmap> (w, h);
    gui::DrawContext dc (*b);
    dc.clear (c);
    return b;
}

/// A film strip whose frame k is filled with the colour (k, 255 - k, 7).
inline std::shared_ptr<gui::Bitmap> numberedStrip (int w, int frameHeight, int frames)
{
    auto b = std::make_shared<gui::Bitmap> (w, frameHeight * frames);
    gui::DrawContext dc (*b);
    for (int k = 0; k < frames; ++k)
    {
        dc.setFillColor ({ std::uint8_t (k), std::uint8_t (255 - k), 7, 255 });
        dc.fillRect (gui::Rect::fromSize (0, k * frameHeight, w, frameHeight));
    }
    return b;
}

/// Two-state bitmap: upper half `off`, lower half `on`.
inline std::shared_ptr<gui::Bitmap> twoState (int w, int h, gui::Color off, gui::Color on)
{
    auto b = std::make_shared<gui::Bitmap> (w, h);
    gui::DrawContext dc (*b);
    dc.setFillColor (off);
    dc.fillRect ({ 0, 0, w, h / 2 });
    dc.setFillColor (on);
    dc.fillRect ({ 0, h / 2, w, h });
    return b;
}

/// Records what controls tell their listener and what the frame tells its owner.
struct Recorder : gui::ControlListener, gui::FrameOwner
{
    std::vector<std::pair<gui::Control*, float>> changes;
    std::vector<std::string> edits; // "begin 5", "end 5"
    int modifierAnswer = 0;
    std::vector<gui::Buttons> modifierClicks;

    void valueChanged (gui::Control* c) override { changes.emplace_back (c, c->getValue()); }
    int controlModifierClicked (gui::Control*, gui::Buttons b) override
    {
        modifierClicks.push_back (b);
        return modifierAnswer;
    }
    void beginEdit (int tag) override { edits.push_back ("begin " + std::to_string (tag)); }
    void endEdit (int tag) override { edits.push_back ("end " + std::to_string (tag)); }
};
} // namespace guitest
