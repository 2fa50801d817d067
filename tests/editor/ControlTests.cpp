// The editor's own controls on the front screen, driven by synthetic mouse
// and wheel input: knobs, switches, radio buttons, parameter menus, the pan
// display, the LFO display and the meters.

#include "EditorRig.h"
#include "GuiTestUtil.h"

#include "core/editor/TRadioButton.h"
#include "core/engine/LazyModulator.h"
#include "core/engine/LazyTables.h"
#include "core/resources/SkinLayout.h"
#include "core/resources/SkinResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace editortest;
using kelvor::Role;
namespace slot = kelvor::slot;

namespace
{
/// Automation the host heard for one slot.
std::vector<float> automationOf (const audiotest::EngineRig& engine, int slot)
{
    // Values keep the order the rig recorded them in, so back() is the last value the host heard
    // for the slot; an empty vector means the slot was never automated.
    std::vector<float> values;
    for (const host::AutomationEvent& a : engine.automation)
        if (a.index == slot)
            values.push_back (a.value);
    return values;
}
} // namespace

TEST (EditorControls, KnobShowsItsFrameAndDragsLinearlyWithAFineModeWithoutJumps)
{
    EditorRig rig;
    auto& knob = *rig.as<kelvor::TKnob> (slot::volume);
    // At these three points the frame is value × 136: 0.5 × 136 = 68, and 1.0 lands on frame 136.
    for (const auto& [value, frame] : { std::pair { 0.0f, 0 }, std::pair { 0.5f, 68 }, std::pair { 1.0f, 136 } })
    {
        knob.setValue (value);
        EXPECT_EQ (knob.frameForValue(), frame);
    }

    // The idle lets the editor take the engine's 0.25 into the knob before the drag starts from
    // it.
    rig.fx().setParameter (slot::volume, 0.25f);
    rig.idle();
    const gui::Rect r = knob.getRect();
    // Half way across and 20 pixels below the top lands on the knob's image, above the label and
    // value lines near the bottom.
    const gui::Point image { r.left + r.width() / 2, r.top + 20 };
    // The label and value lines take no clicks.
    rig.window->drag ({ image.x, r.bottom - 3 }, { image.x, r.bottom - 103 });
    // Neither the value nor the gesture record changes, so the press below the image opened no
    // gesture.
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::volume), 0.25f);
    EXPECT_TRUE (rig.engine.edits.empty());

    // The drag runs at 0.005 per pixel: 100 pixels × 0.005 = 0.5, added to the 0.25 it started
    // from.
    rig.window->drag (image, { image.x, image.y - 100 });
    EXPECT_NEAR (rig.fx().getParameter (slot::volume), 0.75f, 1e-5) << "100 pixels up: half the range";
    // One drag makes exactly two edit events, the first of them a begin on the volume slot.
    ASSERT_EQ (rig.engine.edits.size(), 2u);
    EXPECT_TRUE (rig.engine.edits[0].begin && rig.engine.edits[0].index == slot::volume);
    EXPECT_FALSE (automationOf (rig.engine, slot::volume).empty());

    // Shift half way: the value stays where it is, the rest is 50 times finer.
    rig.fx().setParameter (slot::volume, 0.25f);
    rig.idle();
    // Without shift, 50 pixels at 0.005 take 0.25 to 0.5, which the check on half confirms below.
    rig.window->mouseDown (image, gui::mouse::left);
    rig.window->mouseMove ({ image.x, image.y - 50 });
    const float half = rig.fx().getParameter (slot::volume);
    // Shift going down at the same point must not move the value; the next pixel up then adds
    // 0.005 / 50 = 0.0001.
    rig.window->mouseMove ({ image.x, image.y - 50 }, gui::mouse::shift);
    rig.window->mouseMove ({ image.x, image.y - 51 }, gui::mouse::shift);
    EXPECT_NEAR (rig.fx().getParameter (slot::volume), half + 0.0001f, 1e-6) << "no jump when shift goes down";
    // From the 51st pixel to the 100th is 49 more fine pixels, so shift covers 50 in all: 0.5 + 50
    // × 0.0001 = 0.505.
    rig.window->mouseMove ({ image.x, image.y - 100 }, gui::mouse::shift);
    rig.window->mouseUp ({ image.x, image.y - 100 });
    EXPECT_NEAR (half, 0.5f, 1e-5);
    EXPECT_NEAR (rig.fx().getParameter (slot::volume), 0.505f, 1e-5);

    // Control-click and double click return to the default value (Volume 0.75).
    for (const gui::Buttons reset : { gui::mouse::left | gui::mouse::control, gui::mouse::left | gui::mouse::doubleClick })
    {
        // Each pass starts from 0.1 so that landing on 0.75 proves the reset and not a leftover
        // value.
        rig.fx().setParameter (slot::volume, 0.1f);
        rig.idle();
        rig.window->click (image, reset);
        EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::volume), 0.75f);
    }
}

TEST (EditorControls, SwitchesToggleAndRadioButtonsOnlyTurnOn)
{
    EditorRig rig;
    auto& bypass = *rig.control (slot::bypass);
    const gui::Point p = EditorRig::centreOf (bypass);
    // Sets the switch directly, draws the whole window and reads the pixel at the switch's centre,
    // so the picture is compared rather than the value.
    auto shown = [&] (float value) {
        bypass.setValue (value);
        rig.window->render();
        return rig.window->pixel (p.x, p.y);
    };
    // The two end values must give different pixels, else the 0.7 check below could not tell the
    // images apart.
    const gui::Color upper = shown (0.0f), lower = shown (1.0f);
    ASSERT_FALSE (guitest::near (upper, lower));
    EXPECT_TRUE (guitest::near (shown (0.7f), upper)) << "0.7 shows the upper image";
    // Each left click flips the parameter between 0 and 1.
    rig.click (bypass);
    EXPECT_EQ (rig.fx().getParameter (slot::bypass), 1.0f);
    rig.click (bypass);
    EXPECT_EQ (rig.fx().getParameter (slot::bypass), 0.0f);
    // Counting from the current number makes the check hold whatever pop-ups were opened earlier.
    const int popups = rig.window->popupCount();
    rig.click (bypass, gui::mouse::right);
    EXPECT_EQ (rig.fx().getParameter (slot::bypass), 0.0f) << "the right button opens the parameter control menu instead";
    EXPECT_EQ (rig.window->popupCount(), popups + 1);

    guitest::Recorder listener;
    // The radio button gets its own frame and offscreen window, away from the editor, so the
    // recorder hears only this button.
    gui::Frame frame ({ 0, 0, 100, 100 });
    auto& window = gui::OffscreenWindow::attach (frame);
    // The button covers 10..30 on both axes, so the clicks at (15, 15) fall inside it.
    kelvor::TRadioButton radio (gui::Rect::fromSize (10, 10, 20, 20), &listener, skin::tagNone,
                                skin::loadBitmap (skin::id::led, 0));
    frame.addView (&radio);
    window.click ({ 15, 15 });
    EXPECT_EQ (radio.getValue(), 1.0f);
    // A second click on a button already at 1 leaves it at 1: a radio button only turns on.
    window.click ({ 15, 15 });
    EXPECT_EQ (radio.getValue(), 1.0f);
    EXPECT_EQ (listener.changes.size(), 1u) << "clicking the selected button tells nobody";
    EXPECT_TRUE (listener.edits.empty());
}

TEST (EditorControls, ParameterMenusStepWithArrowsAndWheelAndSetTheChosenStep)
{
    EditorRig rig;
    auto& menu = *rig.as<kelvor::TOptionMenu> (slot::quantization);
    // In this menu step 4 shows "16" and step 5 shows "12".
    rig.fx().setStep (slot::quantization, 4);
    rig.idle();
    EXPECT_EQ (menu.getCurrentText(), "16");
    const gui::Rect r = menu.getRect();
    // The wheel moves one entry per notch, up toward the start of the list.
    rig.window->wheel (EditorRig::centreOf (menu), 1.0f);
    EXPECT_EQ (rig.fx().stepIndex (slot::quantization), 3) << "wheel up: the previous entry";
    rig.window->wheel (EditorRig::centreOf (menu), -1.0f);
    rig.window->wheel (EditorRig::centreOf (menu), -1.0f);
    EXPECT_EQ (rig.fx().stepIndex (slot::quantization), 5);
    // The left arrow zone, 3 pixels in from the left edge, steps back from 5 to 4; the right one,
    // 3 pixels in from the right edge, steps forward again.
    rig.window->click ({ r.left + 3, r.top + 5 });
    EXPECT_EQ (rig.fx().stepIndex (slot::quantization), 4) << "left arrow zone";
    rig.window->click ({ r.right - 3, r.top + 5 });
    EXPECT_EQ (rig.fx().stepIndex (slot::quantization), 5) << "right arrow zone";
    rig.idle();
    EXPECT_EQ (menu.getCurrentText(), "12");

    // The pop-up: "Right" for the spring destination, which starts the spring return.
    rig.fx().setParameter (slot::disruptAmount, 0.5f);
    auto& destination = *rig.as<kelvor::TOptionMenu> (slot::restPosition);
    using Step = gui::OffscreenWindow::MenuStep;
    // The steps are queued before the click because the pop-up is answered from this queue while
    // it is open; End moves to the last entry and Return takes it, which is step 2.
    rig.window->queueMenuSteps ({ Step::keyStep (gui::vkEnd), Step::keyStep (gui::vkReturn) });
    rig.click (destination);
    EXPECT_EQ (rig.window->popupCount(), 1);
    EXPECT_EQ (rig.fx().stepIndex (slot::restPosition), 2);
    EXPECT_TRUE (rig.fx().panProcessor().springActive());
}

TEST (EditorControls, PanDisplayLabelsLimitsLockAndLazyMode)
{
    EditorRig rig;
    auto& pan = *rig.as<kelvor::THorizontalSlider> (slot::disruptAmount);
    const gui::Rect r = pan.getRect();
    // Without the pointer over the display, the left label shows only its letter.
    EXPECT_EQ (pan.leftLabel(), "L");
    // The foot of the left limit line, 16 pixels above the bottom, is where the pointer hovers and
    // where the lock drag below starts.
    const gui::Point foot { pan.leftLineX(), r.bottom - 16 };
    rig.window->mouseMove (foot);
    // The idle lets the display take the hover before its labels are read.
    rig.idle();
    EXPECT_TRUE (pan.isHovered());
    EXPECT_EQ (pan.leftLabel(), "L :100%");
    EXPECT_EQ (pan.rightLabel(), "R : 100%");

    // With the lock on, the right limit follows the left one as its mirror.
    rig.fx().setParameter (slot::leftRightLock, 1.0f);
    // The test places limit value v at r.left + panHandle / 2 + v × span, with span half the width
    // left after the handle; the extra pixel moves past the truncated position of 0.3.
    const int span = (r.width() - skin::panHandle) / 2;
    const int x03 = r.left + skin::panHandle / 2 + int (0.3f * float (span)) + 1;
    rig.window->drag (foot, { x03, r.bottom - 5 });
    EXPECT_NEAR (rig.fx().getParameter (slot::disruptLeft), 0.3f, 0.01f);
    // With the lock the right limit is the mirror, 1 − 0.3 = 0.7.
    EXPECT_NEAR (rig.fx().getParameter (slot::disruptRight), 0.7f, 0.01f);

    // Lazy mode on: the ball cannot be grabbed, a limit label still resets both limits.
    rig.fx().setParameter (slot::lazyModeOn, 1.0f);
    const float before = rig.fx().getParameter (slot::disruptAmount);
    // The drag starts from the display's middle and ends 100 pixels from its left edge; with lazy
    // mode on the pan must not change.
    rig.window->drag ({ r.left + r.width() / 2, r.top + 50 }, { r.left + 100, r.top + 50 });
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::disruptAmount), before);
    // Control-click on the left label resets both limits to 0 and 1 even with lazy mode on.
    rig.window->click ({ pan.leftLineX(), r.bottom - 5 }, gui::mouse::left | gui::mouse::control);
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::disruptLeft), 0.0f);
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::disruptRight), 1.0f);
}

TEST (EditorControls, PanBallDragIsAutomatedAndFollowingTheEngineIsNot)
{
    EditorRig rig;
    auto& pan = *rig.as<kelvor::THorizontalSlider> (slot::disruptAmount);
    const gui::Rect r = pan.getRect();
    // The ball travels over the width less its handle and the first margin, so the whole pan range
    // is travel pixels.
    const float travel = float (r.width() - skin::panHandle - skin::panMargin[0]);
    // With no spring the ball stays where the drag leaves it, and the wheel check below can act.
    rig.fx().setStep (slot::springTime, kelvor::springStep::off);
    rig.idle();

    // The press puts the ball's centre under the pointer; a quarter of the travel to the right adds 0.25.
    const int x = r.left + int (0.5f * travel) + skin::panHandle / 2;
    // The press at 0.5 × travel + panHandle / 2 puts the ball's centre there, so the press alone
    // reads 0.5.
    rig.window->mouseDown ({ x, r.top + 50 }, gui::mouse::left);
    EXPECT_NEAR (rig.fx().getParameter (slot::disruptAmount), 0.5f, 0.01f);
    // travel / 4 pixels to the right adds 0.25: 0.5 + 0.25 = 0.75.
    rig.window->mouseMove ({ x + int (travel / 4), r.top + 50 });
    rig.window->mouseUp ({ x + int (travel / 4), r.top + 50 });
    EXPECT_NEAR (rig.fx().getParameter (slot::disruptAmount), 0.75f, 0.01f);
    EXPECT_FALSE (automationOf (rig.engine, slot::disruptAmount).empty());
    // The press, move and release make exactly two edit events, the first on the pan slot.
    ASSERT_EQ (rig.engine.edits.size(), 2u);
    EXPECT_EQ (rig.engine.edits[0].index, slot::disruptAmount);

    // The wheel over the display moves the pan by 1 % while no spring is set.
    rig.window->wheel (EditorRig::centreOf (pan), 1.0f);
    // 0.75 + 0.01 = 0.76; the tolerance of 0.011 allows for the 0.01 the drag itself may have
    // missed by.
    EXPECT_NEAR (rig.fx().getParameter (slot::disruptAmount), 0.76f, 0.011f);
    rig.idle();

    // A spring return moves slot 3 in the engine; the ball follows without
    // gestures, automation or a modified preset.
    rig.fx().setParameter (slot::disruptAmount, 1.0f);
    rig.fx().setStep (slot::springTime, 12); // 1/4 QB
    // The spring returns the ball from 1.0 toward the centre.
    rig.fx().setStep (slot::restPosition, kelvor::restStep::centre);
    rig.fx().presetLibrary(); // (no library: nothing pending)
    // The records are cleared so that only what the spring causes is checked.
    rig.engine.automation.clear();
    rig.engine.edits.clear();
    // Read before the spring starts, since the spring's moves must leave the modified state as it
    // was.
    const bool modified = rig.fx().isModified();
    rig.fx().startSpring();
    // 8192 samples let the spring move the pan well below 1.0; the assert guards the checks that
    // follow, which would pass trivially if nothing moved.
    rig.engine.process (8192);
    const float moved = rig.fx().getParameter (slot::disruptAmount);
    ASSERT_LT (moved, 0.95f);
    // The idle is where the display takes the engine's value.
    rig.idle();
    EXPECT_NEAR (pan.ballValue(), moved, 0.001f);
    EXPECT_NEAR (pan.getValue(), moved, 0.001f);
    EXPECT_TRUE (automationOf (rig.engine, slot::disruptAmount).empty());
    EXPECT_TRUE (rig.engine.edits.empty());
    EXPECT_EQ (rig.fx().isModified(), modified);

    // Only the balls' areas were drawn again, and the picture is the one a
    // whole redraw gives: no trail where the ball was.
    const auto& image = rig.window->image();
    std::vector<gui::Color> partial;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            partial.push_back (image.pixel (x, y));
    // Marking the whole frame dirty makes every view draw, giving the reference picture.
    rig.editor->frame()->setDirty();
    rig.window->render();
    int differing = 0;
    for (int y = 0, i = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x, ++i)
            differing += image.pixel (x, y) == partial[std::size_t (i)] ? 0 : 1;
    EXPECT_EQ (differing, 0);
}

TEST (EditorControls, PanDisplayDecliningTheWheelMovesNothingAndTheHostsWheelIsTheEditors)
{
    EditorRig rig;
    auto& pan = *rig.as<kelvor::THorizontalSlider> (slot::disruptAmount);
    const gui::Point c = EditorRig::centreOf (pan);
    struct Case
    {
        const char* setting;
        int springTime;
        float lazyOn;
    };
    // The first case declines the wheel because a spring time is set, the second because lazy mode
    // is on with no spring.
    for (const Case k : { Case { "spring time 1/4 QB", 12, 0.0f }, Case { "lazy mode on", kelvor::springStep::off, 1.0f } })
    {
        rig.fx().setStep (slot::springTime, k.springTime);
        rig.fx().setParameter (slot::lazyModeOn, k.lazyOn);
        // Each case starts from 0.5, so the 0.45 of the previous pass does not carry over.
        rig.fx().setParameter (slot::disruptAmount, 0.5f);
        rig.idle();
        rig.engine.automation.clear();
        rig.engine.edits.clear();
        // The window's wheel over the display: the display declines it, and nothing else takes it.
        for (const float notch : { 1.0f, -1.0f, -1.0f })
            EXPECT_FALSE (rig.window->wheel (c, notch)) << k.setting;
        rig.idle();
        // Equality, not nearness: a declined wheel must leave the value untouched.
        EXPECT_EQ (rig.fx().getParameter (slot::disruptAmount), 0.5f) << k.setting;
        EXPECT_EQ (pan.getValue(), 0.5f) << k.setting << ": the ball stays at its position";
        EXPECT_EQ (pan.ballValue(), 0.5f) << k.setting;
        EXPECT_TRUE (rig.engine.automation.empty()) << k.setting;
        EXPECT_TRUE (rig.engine.edits.empty()) << k.setting;

        // The host's wheel (which the engine forwards) is the editor's: 0.05
        // for the control under the pointer.
        rig.window->mouseMove (c);
        // onWheel acts on the control under the pointer placed just before, and answers true when
        // it took the notch: −1 takes 0.05 off 0.5.
        EXPECT_TRUE (rig.editor->onWheel (-1.0f));
        rig.idle();
        rig.idle(); // the display shows what the engine took at the next cycle
        EXPECT_NEAR (rig.fx().getParameter (slot::disruptAmount), 0.45f, 1e-5) << k.setting;
        EXPECT_NEAR (pan.getValue(), 0.45f, 1e-5) << k.setting;
    }
}

TEST (EditorControls, PanLimitsMoveOnlyWithTheLeftButtonInAnEditTheHostHears)
{
    EditorRig rig;
    auto& pan = *rig.as<kelvor::THorizontalSlider> (slot::disruptAmount);
    const gui::Rect r = pan.getRect();
    // The pixels over which a limit covers its 0..1 range, as the drags below assume.
    const int span = (r.width() - skin::panHandle) / 2;
    const int strip = r.bottom - 5; // the labels' strip at the bottom
    // The edit events as (begin, slot) pairs in the order the host got them, so a whole sequence
    // can be compared at once.
    auto edits = [&] {
        std::vector<std::pair<bool, int>> e;
        for (const host::EditEvent& x : rig.engine.edits)
            e.emplace_back (x.begin, x.index);
        return e;
    };
    auto clear = [&] {
        rig.engine.automation.clear();
        rig.engine.edits.clear();
    };

    // The right and middle buttons leave the limits alone; the right one opens the control menu.
    for (const gui::Buttons b : { gui::mouse::right, gui::mouse::middle })
    {
        const int popups = rig.window->popupCount();
        // A drag along the labels' strip on the left limit, then a press near the right limit at
        // the top; neither button may move a limit.
        rig.window->mouseDown ({ pan.leftLineX() + 20, strip }, b);
        rig.window->mouseMove ({ pan.leftLineX() + 80, strip }, b);
        rig.window->mouseUp ({ pan.leftLineX() + 80, strip }, b);
        rig.window->mouseDown ({ pan.rightLineX() - 20, r.top + 3 }, b);
        rig.window->mouseUp ({ pan.rightLineX() - 20, r.top + 3 }, b);
        EXPECT_EQ (rig.fx().getParameter (slot::disruptLeft), 0.0f) << b;
        EXPECT_EQ (rig.fx().getParameter (slot::disruptRight), 1.0f) << b;
        EXPECT_TRUE (rig.engine.automation.empty()) << b;
        // The right button opened one pop-up at each of its two presses; the middle one opens
        // none.
        EXPECT_EQ (rig.window->popupCount(), popups + (b == gui::mouse::right ? 2 : 0)) << b;
    }

    // With the lock on, dragging the left limit to 0.3 moves the right one to
    // 0.7 and pushes the ball (at 0.1) to the new left bound 0.15. The host
    // hears the three slots as automation inside their gestures.
    rig.fx().setParameter (slot::leftRightLock, 1.0f);
    // No spring, so the ball moves only because the limit pushes it.
    rig.fx().setStep (slot::springTime, kelvor::springStep::off);
    rig.fx().setParameter (slot::disruptAmount, 0.1f);
    rig.idle();
    clear();
    // The left limit's target pixel for 0.3, in the same mapping the pan display test uses.
    const int to = r.left + skin::panHandle / 2 + int (0.3f * float (span));
    rig.window->mouseDown ({ pan.leftLineX(), strip }, gui::mouse::left);
    // Steps of 20 pixels make several moves, so the left slot is automated more than three times;
    // the move after the loop lands on to exactly, which the loop may stop short of.
    for (int x = pan.leftLineX(); x <= to; x += 20)
        rig.window->mouseMove ({ x, strip }, gui::mouse::left);
    rig.window->mouseMove ({ to, strip }, gui::mouse::left);
    // Checked before the release: all three gestures are open while the button is still down.
    EXPECT_EQ (edits(), (std::vector<std::pair<bool, int>> { { true, slot::disruptLeft }, { true, slot::disruptRight }, { true, slot::disruptAmount } }))
        << "every gesture is open while the limit moves";
    rig.window->mouseUp ({ to, strip });
    // One pixel of limit travel is 1/span of the range, the most a truncated pixel position can be
    // off.
    const float tolerance = 1.0f / float (span);
    EXPECT_NEAR (rig.fx().getParameter (slot::disruptLeft), 0.3f, tolerance);
    EXPECT_NEAR (rig.fx().getParameter (slot::disruptRight), 0.7f, tolerance);
    EXPECT_NEAR (rig.fx().getParameter (slot::disruptAmount), 0.15f, tolerance);
    for (const int s : { slot::disruptLeft, slot::disruptRight, slot::disruptAmount })
    {
        const std::vector<float> heard = automationOf (rig.engine, s);
        ASSERT_FALSE (heard.empty()) << "slot " << s;
        // Exact equality: the host must hold the very value the engine ends with.
        EXPECT_EQ (heard.back(), rig.fx().getParameter (s)) << "slot " << s << ": the host has the last value";
    }
    EXPECT_GT (automationOf (rig.engine, slot::disruptLeft).size(), 3u) << "automated as it moves";
    // The gestures close in the order right limit, left limit, pan, not the order they opened in.
    EXPECT_EQ (edits(), (std::vector<std::pair<bool, int>> { { true, slot::disruptLeft }, { true, slot::disruptRight }, { true, slot::disruptAmount },
                                                             { false, slot::disruptRight }, { false, slot::disruptLeft }, { false, slot::disruptAmount } }));

    // Without the lock only the dragged limit is edited.
    rig.fx().setParameter (slot::leftRightLock, 0.0f);
    clear();
    // Without the lock, 30 pixels to the right raise the right limit above 0.7 by more than a
    // pixel's worth.
    rig.window->drag ({ pan.rightLineX(), strip }, { pan.rightLineX() + 30, strip });
    EXPECT_GT (rig.fx().getParameter (slot::disruptRight), 0.7f + tolerance);
    EXPECT_NEAR (rig.fx().getParameter (slot::disruptLeft), 0.3f, tolerance);
    EXPECT_EQ (edits(), (std::vector<std::pair<bool, int>> { { true, slot::disruptRight }, { false, slot::disruptRight } }));
    EXPECT_TRUE (automationOf (rig.engine, slot::disruptLeft).empty());

    // Control-click on a label resets both limits in one gesture of each.
    clear();
    // A control-click opens and closes a gesture for each limit, the right one closing first, with
    // a single automation value of 0.0 on the left.
    rig.window->click ({ pan.leftLineX(), strip }, gui::mouse::left | gui::mouse::control);
    EXPECT_EQ (rig.fx().getParameter (slot::disruptLeft), 0.0f);
    EXPECT_EQ (rig.fx().getParameter (slot::disruptRight), 1.0f);
    EXPECT_EQ (edits(), (std::vector<std::pair<bool, int>> { { true, slot::disruptLeft }, { true, slot::disruptRight },
                                                             { false, slot::disruptRight }, { false, slot::disruptLeft } }));
    EXPECT_EQ (automationOf (rig.engine, slot::disruptLeft), (std::vector<float> { 0.0f }));

    // A window closed in mid-drag still ends the gesture.
    clear();
    rig.window->mouseDown ({ pan.leftLineX(), strip }, gui::mouse::left);
    rig.window->mouseMove ({ pan.leftLineX() + 40, strip }, gui::mouse::left);
    // Closing while the button is down must still send the end of the left limit's gesture, so the
    // host is not left with an open edit.
    rig.close();
    EXPECT_EQ (edits(), (std::vector<std::pair<bool, int>> { { true, slot::disruptLeft }, { false, slot::disruptLeft } }));
}

TEST (EditorControls, LfoDisplayChangesThePhaseAndDrawsWhatTheEnginePlays)
{
    EditorRig rig;
    // The LFO display is found through the screens, not by slot, and must be a TLFOScreen.
    auto* lfo = dynamic_cast<kelvor::TLFOScreen*> (rig.screens().lfoDisplay);
    ASSERT_NE (lfo, nullptr);
    const gui::Point c = EditorRig::centreOf (*lfo);
    rig.fx().setParameter (slot::lazyPhase, 0.2f);
    // 50 pixels to the right add 0.25 at 0.005 per pixel: 0.2 + 0.25 = 0.45.
    rig.window->drag (c, { c.x + 50, c.y });
    EXPECT_NEAR (rig.fx().getParameter (slot::lazyPhase), 0.45f, 1e-5);
    ASSERT_GE (rig.engine.edits.size(), 2u);
    EXPECT_EQ (rig.engine.edits[0].index, slot::lazyPhase);
    // 400 pixels left would be −2.0 from 0.45; the phase stops at 0.
    rig.window->drag (c, { c.x - 400, c.y });
    EXPECT_EQ (rig.fx().getParameter (slot::lazyPhase), 0.0f);
    rig.fx().setParameter (slot::lazyPhase, 0.5f);
    // One wheel notch up takes 0.01 off: 0.5 becomes 0.49.
    rig.window->wheel (c, 1.0f);
    EXPECT_NEAR (rig.fx().getParameter (slot::lazyPhase), 0.49f, 1e-5);
    // Control-click resets the phase to 0.
    rig.window->click (c, gui::mouse::left | gui::mouse::control);
    EXPECT_EQ (rig.fx().getParameter (slot::lazyPhase), 0.0f);

    // Every shape, as the modulator plays it from a restart: one display
    // column per 1/37 of a cycle, bottom = left limit, top = right limit.
    constexpr int width = 37;
    for (int mode = 0; mode < kelvor::kLazyModeCount; ++mode)
    {
        // A fresh modulator per mode, at 44100 Hz with no smoothing, so its output is the raw
        // shape.
        kelvor::LazyModulator modulator;
        modulator.initialize (44100.0f);
        modulator.setSmoothing (0.0f);
        modulator.setRate (0.5f, false, 120.0f, 1.0f);
        // The phase right after the restart is kept as the origin of the cycle.
        modulator.restart (mode, kelvor::trigger::free);
        const float start = modulator.phase();
        // Every sixth column: 0, 6, …, 36, seven points per mode.
        for (int column = 0; column < width; column += 6)
        {
            float played = modulator.output (mode);
            // Advances the modulator until its phase, measured from start and wrapped by the +1
            // and fmod, reaches column / 37; played is the output at that point.
            while (std::fmod (modulator.phase() - start + 1.0f, 1.0f) < float (column) / width)
                played = modulator.output (mode);
            // curveAt gives a height with a 0.05 margin below and 0.9 of the box for the shape, so
            // (h − 0.05) / 0.9 maps it back: 0.05 → 0, 0.5 → 0.5, 0.95 → 1.
            const float drawn = (kelvor::TLFOScreen::curveAt (mode, 0.0f, column, width) - 0.05f) / 0.9f;
            EXPECT_NEAR (drawn, played, 0.01f) << "mode " << mode << " column " << column;
        }
    }
}

TEST (EditorControls, LfoDisplayDrawsASawsJumpOverTheSawsOwnRange)
{
    // "L Saw" and "R Saw" cover the lower and the upper half of the box, the
    // two full saws all of it (less the curve's margin): the jump line at the
    // right edge joins the ramp's ends and reaches no further.
    struct Case
    {
        int mode;
        float low, high; ///< heights in the box, 0 = bottom, 1 = top
    };
    for (const int scale : { 0, 2 })
    {
        // Both the base scale and the largest, so the jump line is checked in pixels at two sizes.
        EditorRig rig (scale);
        auto* lfo = dynamic_cast<kelvor::TLFOScreen*> (rig.screens().lfoDisplay);
        ASSERT_NE (lfo, nullptr);
        // The box inside a 2-pixel border, in which the heights 0..1 are measured.
        const gui::Rect box = lfo->getRect().reduced (2);
        // The jump line is sought at 99% of the box's width, just inside the right edge.
        const int jumpX = box.left + int (float (box.width()) * 0.99f);
        // Row of a height in the box, counted up from the bottom: with a box 100 high, 0.5 gives
        // bottom − 50; the 0.1 keeps a product such as 48.999 from flooring a row too low.
        auto rowAt = [&] (float height) { return box.bottom - int (std::floor (float (box.height()) * height + 0.1f)); };
        // Modes 8 and 9 keep to the lower and the upper half, 10 and 11 span 0.05..0.95.
        for (const Case c : { Case { 8, 0.05f, 0.5f }, Case { 9, 0.5f, 0.95f }, Case { 10, 0.05f, 0.95f }, Case { 11, 0.05f, 0.95f } })
        {
            rig.fx().setStep (slot::lazyMode, c.mode);
            rig.fx().setParameter (slot::lazyPhase, 0.0f);
            rig.fx().setParameter (slot::disruptAmount, 0.0f); // the position line at the left edge
            rig.idle();
            rig.window->render();
            const auto& image = rig.window->image();
            // Start inverted, so the first curve pixel sets both; if none is found top stays below
            // bottom and both checks fail.
            int top = box.bottom + 1, bottom = box.top - 1;
            for (int y = box.top - 1; y <= box.bottom + 1; ++y)
                for (const int x : { jumpX - 1, jumpX })
                {
                    const gui::Color p = image.pixel (x, y);
                    // A pixel counts as curve when its green is above 100 and exceeds its blue by
                    // more than 60.
                    if (p.g > 100 && p.g > p.b + 60)
                    {
                        top = std::min (top, y);
                        bottom = std::max (bottom, y);
                    }
                }
            const std::string what = "mode " + std::to_string (c.mode) + " at scale " + std::to_string (scale);
            // Within 2 pixels: the line's ends must meet the ramp's ends and stop there.
            EXPECT_NEAR (top, rowAt (c.high), 2) << what;
            EXPECT_NEAR (bottom, rowAt (c.low), 2) << what;
        }
    }
}

TEST (EditorControls, MetersClampEveryLevelAndTheEnginesMetersRecoverFromABrokenInput)
{
    EditorRig rig;
    kelvor::TVu& meter = *rig.screens().meters[1];
    const int height = meter.getHeight();
    struct Case
    {
        float level;
        int cover;
    };
    // coverRows counts the rows the cover hides: level 1 or more hides none, 0.5 hides half, 0 or
    // below hides all; NaN hides all and infinity none.
    for (const Case c : { Case { 3.0f, 0 }, Case { 1.0f, 0 }, Case { 0.5f, height / 2 }, Case { 0.0f, height }, Case { -2.0f, height },
                          Case { std::numeric_limits<float>::quiet_NaN(), height },
                          Case { std::numeric_limits<float>::infinity(), 0 } })
    {
        meter.setLevel (c.level);
        EXPECT_EQ (meter.coverRows(), c.cover) << "level " << c.level;
    }

    // A NaN block, then an infinite block, then 48000 samples of 0.25; the meters must come back
    // finite and below 1.
    rig.engine.process (4096, std::numeric_limits<float>::quiet_NaN());
    rig.engine.process (4096, std::numeric_limits<float>::infinity());
    rig.engine.process (48000, 0.25f);
    for (float m : rig.fx().panProcessor().meterLevels())
    {
        EXPECT_TRUE (std::isfinite (m));
        EXPECT_LT (m, 1.0f);
    }
    // The first meter settles near the 0.25 input level.
    EXPECT_NEAR (rig.fx().panProcessor().meterLevels()[0], 0.25f, 0.01f);
}
