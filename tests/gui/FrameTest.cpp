// The frame: view list, hit testing, mouse routing, focus, redraw of dirty
// views only, tool-tips, double clicks and values stored from another thread.

#include "GuiTestUtil.h"

#include "gui/Buttons.h"
#include "gui/OffscreenWindow.h"
#include "gui/TooltipSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace gui;
using guitest::near;

namespace
{
/// A view that fills itself and records the mouse events it receives.
struct Probe : Control
{
    // Fills its whole rectangle with this colour when drawn.
    Color colour;
    std::vector<std::string> events;
    // What mouse-down returns, letting a test refuse the rest of a gesture.
    MouseResult answer = MouseResult::handled;
    Probe (Rect r, Color c) : Control (r), colour (c) {}
    void draw (DrawContext& dc) override
    {
        dc.setFillColor (colour);
        dc.fillRect (getRect());
    }
    MouseResult onMouseDown (Point p, Buttons b) override
    {
        // Records only the x coordinate, plus " double" when the double-click flag is set.
        events.push_back ("down " + std::to_string (p.x) + (b & mouse::doubleClick ? " double" : ""));
        return answer;
    }
    MouseResult onMouseMoved (Point p, Buttons) override
    {
        events.push_back ("move " + std::to_string (p.x));
        return MouseResult::handled;
    }
    MouseResult onMouseUp (Point p, Buttons) override
    {
        events.push_back ("up " + std::to_string (p.x));
        return MouseResult::handled;
    }
    bool onWheel (Point, float d, Buttons) override
    {
        events.push_back ("wheel " + std::to_string (int (d)));
        return true;
    }
};

// The frame is 100×60. back covers x 0–59 at full height, while front covers x 40–99 in the top 30
// rows and is added later, so it lies on top. The two overlap at x 40–59, y 0–29, and (80, 50) is
// in neither.
struct FrameTest : ::testing::Test
{
    Frame frame { { 0, 0, 100, 60 } };
    OffscreenWindow& window = OffscreenWindow::attach (frame);
    Probe back { Rect::fromSize (0, 0, 60, 60), { 200, 0, 0, 255 } };
    Probe front { Rect::fromSize (40, 0, 60, 30), { 0, 0, 200, 255 } };
    void SetUp() override
    {
        frame.addView (&back);
        frame.addView (&front);
    }
};
} // namespace

TEST_F (FrameTest, TopmostViewTakesTheClickAndKeepsTheGesture)
{
    EXPECT_EQ (frame.getViewAt ({ 50, 10 }), &front);
    EXPECT_EQ (frame.getViewAt ({ 50, 40 }), &back);
    EXPECT_EQ (frame.getViewAt ({ 80, 50 }), nullptr);

    window.mouseDown ({ 50, 10 }, mouse::left);
    // The move is given to the view that took the press, even though the pointer is now over back.
    window.mouseMove ({ 10, 50 }, mouse::left); // over the other view: still the pressed one's
    window.mouseUp ({ 10, 50 });
    EXPECT_EQ (front.events, (std::vector<std::string> { "down 50", "move 10", "up 10" }));
    EXPECT_TRUE (back.events.empty());

    // A view that wants no further events gets no moves or release.
    back.answer = MouseResult::handledNoFurtherEvents;
    window.mouseDown ({ 10, 50 }, mouse::left);
    window.mouseUp ({ 10, 50 });
    EXPECT_EQ (back.events, (std::vector<std::string> { "down 10" }));

    // Hidden and removed views are passed over.
    front.setVisible (false);
    EXPECT_EQ (frame.getViewAt ({ 50, 10 }), &back);
    front.setVisible (true);
    // Removing clears the view's frame pointer, and a second removal of the same view reports
    // false.
    EXPECT_TRUE (frame.removeView (&front));
    EXPECT_EQ (front.getFrame(), nullptr);
    EXPECT_EQ (frame.getViewAt ({ 50, 10 }), &back);
    EXPECT_FALSE (frame.removeView (&front));
}

TEST_F (FrameTest, RemovingThePressedViewEndsItsGesture)
{
    window.mouseDown ({ 50, 10 }, mouse::left);
    // The gesture's moves and release must not be delivered to a view that is no longer in the
    // frame.
    frame.removeAllViews();                // e.g. a button that switches screens
    window.mouseMove ({ 55, 10 }, mouse::left);
    window.mouseUp ({ 55, 10 });
    EXPECT_EQ (front.events, (std::vector<std::string> { "down 50" }));
    EXPECT_TRUE (frame.getViews().empty());
    frame.addView (&front);                // not destroyed: can come back
    EXPECT_EQ (front.getFrame(), &frame);
}

TEST_F (FrameTest, DestroyedViewLeavesTheFrame)
{
    {
        // This view lies on top at 0–9 and is destroyed at the end of the block.
        Probe temporary (Rect::fromSize (0, 0, 10, 10), {});
        frame.addView (&temporary);
        EXPECT_EQ (frame.getViews().size(), 3u);
    }
    EXPECT_EQ (frame.getViews().size(), 2u);
    window.click ({ 5, 5 });
    // Two events, the press and the release, show the click at (5, 5) reached back, now the
    // topmost view there.
    EXPECT_EQ (back.events.size(), 2u);
}

TEST_F (FrameTest, DoubleClicksAreDetectedFromEventTimes)
{
    // A press 300 ms after the previous one is reported as a double click (events[2]). The press
    // at 2000 is not, and neither is the last one, which comes 300 ms past the limit after the one
    // before.
    window.mouseDown ({ 10, 50 }, mouse::left, 1000);
    window.mouseUp ({ 10, 50 });
    window.mouseDown ({ 11, 50 }, mouse::left, 1300);
    window.mouseUp ({ 11, 50 });
    window.mouseDown ({ 11, 50 }, mouse::left, 2000);
    window.mouseUp ({ 11, 50 });
    window.mouseDown ({ 11, 50 }, mouse::left, 2300 + Frame::doubleClickTimeMs);
    EXPECT_EQ (back.events[2], "down 11 double");
    EXPECT_EQ (back.events[4], "down 11");
    EXPECT_EQ (back.events[6], "down 11");
}

TEST_F (FrameTest, WheelGoesToTheViewUnderThePointer)
{
    // wheel reports whether any view took the event, and (90, 50) is over no view. The Probe
    // records the delta cast to int.
    EXPECT_TRUE (window.wheel ({ 50, 10 }, 1.0f));
    EXPECT_TRUE (window.wheel ({ 10, 50 }, -1.0f));
    EXPECT_FALSE (window.wheel ({ 90, 50 }, 1.0f));
    EXPECT_EQ (front.events, (std::vector<std::string> { "wheel 1" }));
    EXPECT_EQ (back.events, (std::vector<std::string> { "wheel -1" }));
}

TEST_F (FrameTest, IdleRedrawsOnlyDirtyViewsOverTheBackground)
{
    frame.setBackground (guitest::solid (100, 60, { 0, 120, 0, 255 }));
    window.render();
    EXPECT_TRUE (near (window.pixel (50, 10), front.colour));
    EXPECT_TRUE (near (window.pixel (90, 50), { 0, 120, 0, 255 }));
    const long long before = window.paintedPixels();
    window.render();
    // A render with nothing dirty must push no pixels at all.
    EXPECT_EQ (window.paintedPixels(), before) << "nothing dirty, nothing drawn";

    back.colour = { 255, 255, 0, 255 };
    back.setDirty();
    window.render();
    // The count grows by exactly back's area, 60 × 60 = 3600.
    EXPECT_EQ (window.paintedPixels() - before, 60 * 60);
    EXPECT_TRUE (near (window.pixel (10, 10), back.colour));
    EXPECT_TRUE (near (window.pixel (50, 10), front.colour)) << "views above a redrawn one are drawn again";
}

TEST_F (FrameTest, ValuesStoredFromAnotherThreadShowAtTheNextIdle)
{
    window.render();
    const int paintsBefore = window.paintCount();
    // 1000 stores from another thread, ending on 0, must leave the view dirty and cost one paint,
    // not one per store.
    std::thread engine ([this] {
        for (int i = 1; i <= 1000; ++i)
            back.setValue (float (i % 2));
    });
    engine.join();
    EXPECT_TRUE (back.isDirty());
    window.render();
    EXPECT_EQ (window.paintCount(), paintsBefore + 1);
    EXPECT_FALSE (back.isDirty());
}

TEST_F (FrameTest, EditGesturesReachTheOwner)
{
    guitest::Recorder owner;
    Frame withOwner ({ 0, 0, 10, 10 }, &owner);
    Control c (Rect::fromSize (0, 0, 10, 10), &owner, 12);
    withOwner.addView (&c);
    c.beginEdit();
    // Only the outermost beginEdit and endEdit reach the owner, each once with the control's tag
    // 12.
    c.beginEdit(); // nested: still one gesture
    c.endEdit();
    c.endEdit();
    EXPECT_EQ (owner.edits, (std::vector<std::string> { "begin 12", "end 12" }));
}

TEST_F (FrameTest, TooltipsAppearAfterTheDelayAndFollowThePointer)
{
    std::uint32_t now = 1000;
    frame.disableTooltips();
    // The clock is the lambda reading now, so time advances only when the test changes it. The
    // delay is 100, so the tip appears at 100 ms of rest and not at 99.
    TooltipSupport tips (frame, 100, [&now] { return now; });
    front.setTooltipText ("Front");
    back.setTooltipText ("Back");

    tips.idle ({ 50, 10 }, &front);
    now += 99;
    tips.idle ({ 50, 10 }, &front);
    EXPECT_FALSE (window.tooltipShown());
    now += 1;
    tips.idle ({ 50, 10 }, &front);
    EXPECT_TRUE (window.tooltipShown());
    EXPECT_EQ (window.tooltipText(), "Front");

    front.setTooltipText ("Front: changed"); // follows the text while shown
    tips.idle ({ 50, 10 }, &front);
    EXPECT_EQ (window.tooltipText(), "Front: changed");

    // Resting over a different view hides the tip at once and restarts the delay.
    tips.idle ({ 10, 50 }, &back); // another view: hidden, delay again
    EXPECT_FALSE (window.tooltipShown());
    now += 150;
    tips.idle ({ 10, 50 }, &back);
    EXPECT_EQ (window.tooltipText(), "Back");

    // A press hides the tip, and it shows again only after another full delay of rest.
    tips.mouseDown();
    EXPECT_FALSE (window.tooltipShown());
    tips.idle ({ 10, 50 }, &back);
    EXPECT_FALSE (window.tooltipShown());
    now += 100;
    tips.idle ({ 10, 50 }, &back);
    EXPECT_TRUE (window.tooltipShown()) << "comes back after resting again";
}

TEST_F (FrameTest, KeysGoToTheFocusViewOrTheFrameHandler)
{
    struct KeyFrame : Frame
    {
        using Frame::Frame;
        std::vector<int> keys;
        // Records every key and reports only vkUp as handled; key() returns that answer.
        bool onKeyDown (const KeyCode& k) override
        {
            keys.push_back (k.virt);
            return k.virt == vkUp;
        }
    } keyFrame ({ 0, 0, 10, 10 });
    auto& w = OffscreenWindow::attach (keyFrame);
    EXPECT_TRUE (w.key ({ 0, vkUp, 0 }));
    EXPECT_FALSE (w.key ({ 0, vkDown, 0 }));
    EXPECT_EQ (keyFrame.keys, (std::vector<int> { vkUp, vkDown }));

    EXPECT_FALSE (window.key ({ 'a', 0, 0 })) << "no focus view";
    // The window sets key state, and isKeyDown reports it for each key separately.
    window.setKeyDown (vkPageDown, true);
    EXPECT_TRUE (frame.isKeyDown (vkPageDown));
    EXPECT_FALSE (frame.isKeyDown (vkPageUp));
}
