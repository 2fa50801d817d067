// The toolkit's controls in an offscreen frame, driven by synthetic events.

#include "GuiTestUtil.h"

#include "gui/AnimKnob.h"
#include "gui/Buttons.h"
#include "gui/OffscreenWindow.h"
#include "gui/OptionMenu.h"
#include "gui/TextEdit.h"

#include <gtest/gtest.h>

using namespace gui;
using guitest::near;

namespace
{
constexpr Color offColour { 20, 30, 40, 255 };
constexpr Color onColour { 200, 210, 220, 255 };

// Members are set up in declaration order: the recorder first, so the frame can report to it, then
// the frame the offscreen window attaches to.
struct ControlsTest : ::testing::Test
{
    guitest::Recorder rec;
    Frame frame { { 0, 0, 200, 120 }, &rec };
    OffscreenWindow& window = OffscreenWindow::attach (frame);
};
} // namespace

TEST_F (ControlsTest, KnobShowsTheFrameOfItsValue)
{
    AnimKnob knob (Rect::fromSize (10, 10, 8, 8), &rec, 1, guitest::numberedStrip (8, 8, 137), 137);
    frame.addView (&knob);
    struct Case { float value; int frame; };
    // The strip has 137 frames and the red channel shows a frame's number; the frame is value
    // times 136 truncated, so 0.5 gives 68 and 0.999 gives 135 rather than 136.
    for (const Case c : { Case { 0.0f, 0 }, Case { 0.5f, 68 }, Case { 1.0f, 136 }, Case { 0.999f, 135 }, Case { 0.25f, 34 } })
    {
        knob.setValue (c.value);
        window.render();
        EXPECT_EQ (window.pixel (14, 14).r, c.frame) << "value " << c.value;
    }
    // With the strip inverted, the maximum shows frame 0; the knob is marked dirty so render
    // repaints it.
    knob.setInverseBitmap (true);
    knob.setValue (1.0f);
    knob.setDirty();
    window.render();
    EXPECT_EQ (window.pixel (14, 14).r, 0);
}

TEST_F (ControlsTest, KnobDragsLinearlyAndResetsOnControlClick)
{
    AnimKnob knob (Rect::fromSize (10, 10, 20, 20), &rec, 7, guitest::numberedStrip (20, 20, 137), 137);
    knob.setDefaultValue (0.75f);
    frame.addView (&knob);
    window.drag ({ 15, 110 }, { 15, 10 });  // a press outside misses the knob
    EXPECT_EQ (knob.getValue(), 0.0f);

    // A drag is linear at 200 pixels for the full range: 100 pixels up from 0 gives 0.5, reported
    // as one begin and one end edit.
    window.drag ({ 15, 20 }, { 15, -80 }); // 100 pixels up: half the range
    EXPECT_NEAR (knob.getValue(), 0.5f, 1e-5);
    EXPECT_EQ (rec.edits, (std::vector<std::string> { "begin 7", "end 7" }));

    // Shift makes it ten times finer, also when pressed during the drag.
    window.mouseDown ({ 15, 20 }, mouse::left);
    // 20 pixels up at normal speed adds 0.1, taking 0.5 to 0.6.
    window.mouseMove ({ 15, 0 }, mouse::left);        // +0.1
    window.mouseMove ({ 15, 0 }, mouse::left | mouse::shift);
    // The next 100 pixels with shift add only 0.05, for 0.65.
    window.mouseMove ({ 15, -100 }, mouse::left | mouse::shift); // +0.05
    window.mouseUp ({ 15, -100 });
    EXPECT_NEAR (knob.getValue(), 0.65f, 1e-4);

    rec.changes.clear();
    // Control-click sets the default 0.75 and reports it once.
    window.click ({ 15, 20 }, mouse::left | mouse::control);
    EXPECT_EQ (knob.getValue(), 0.75f);
    ASSERT_EQ (rec.changes.size(), 1u);

    // One wheel step down takes 0.1 off 0.75.
    EXPECT_TRUE (window.wheel ({ 15, 20 }, -1.0f));
    EXPECT_NEAR (knob.getValue(), 0.65f, 1e-5);
    window.drag ({ 15, 20 }, { 15, -500 });
    EXPECT_EQ (knob.getValue(), 1.0f) << "clamped at the maximum";
}

TEST_F (ControlsTest, OnOffButtonShowsUpperImageBelowMaximumAndToggles)
{
    OnOffButton button (Rect::fromSize (20, 20, 10, 10), &rec, 4, guitest::twoState (10, 20, offColour, onColour));
    frame.addView (&button);
    button.setValue (0.7f);
    window.render();
    // 0.7 is below the maximum, so the off image shows.
    EXPECT_TRUE (near (window.pixel (25, 25), offColour));

    window.click ({ 25, 25 });
    EXPECT_EQ (button.getValue(), 1.0f);
    window.render();
    EXPECT_TRUE (near (window.pixel (25, 25), onColour));
    ASSERT_EQ (rec.changes.size(), 1u);
    EXPECT_EQ (rec.changes[0].second, 1.0f);
    EXPECT_EQ (rec.edits, (std::vector<std::string> { "begin 4", "end 4" }));

    window.click ({ 25, 25 }, mouse::right);
    EXPECT_EQ (button.getValue(), 0.0f) << "any button toggles";

    // A modifier click goes to the listener's hook first; when it takes the click nothing toggles.
    rec.modifierAnswer = 1;
    // The recorder's hook takes this click (modifierAnswer 1), so the value stays 0 and the click
    // is only logged.
    window.click ({ 25, 25 }, mouse::left | mouse::shift);
    EXPECT_EQ (button.getValue(), 0.0f);
    ASSERT_EQ (rec.modifierClicks.size(), 1u);
    EXPECT_EQ (rec.modifierClicks[0], mouse::left | mouse::shift);
}

TEST_F (ControlsTest, KickButtonReportsPressAndOneRelease)
{
    KickButton button (Rect::fromSize (50, 50, 10, 10), &rec, 9999, guitest::twoState (10, 20, offColour, onColour));
    frame.addView (&button);
    window.mouseDown ({ 55, 55 }, mouse::left);
    window.render();
    EXPECT_TRUE (near (window.pixel (55, 55), onColour));
    // Dragged off the button the pressed image goes away, and the release outside reports only the
    // 0.0 that follows the 1.0 of the press.
    window.mouseMove ({ 150, 55 }, mouse::left); // dragged away: shown released, not reported
    window.render();
    EXPECT_TRUE (near (window.pixel (55, 55), offColour));
    window.mouseUp ({ 150, 55 });
    ASSERT_EQ (rec.changes.size(), 2u);
    EXPECT_EQ (rec.changes[0].second, 1.0f);
    EXPECT_EQ (rec.changes[1].second, 0.0f);
    EXPECT_EQ (rec.edits, (std::vector<std::string> { "begin 9999", "end 9999" }));

    KickButton area (Rect::fromSize (100, 0, 50, 50), &rec, 9999);
    frame.addView (&area);
    window.render();
    // A button without a bitmap still reports press and release, bringing the count from 2 to 4.
    window.click ({ 120, 20 });
    EXPECT_EQ (rec.changes.size(), 4u) << "an invisible area still works as a button";
}

namespace
{
struct MenuTest : ControlsTest
{
    OptionMenu menu { Rect::fromSize (10, 10, 100, 20), &rec, 6 };
    std::shared_ptr<OptionMenu> sub = std::make_shared<OptionMenu>();
    void SetUp() override
    {
        // An entry starting with "-G" becomes a disabled title without its prefix; a lone "-" is a
        // separator, returns -1 and takes no entry number.
        EXPECT_EQ (menu.addEntry ("-GTitle"), 0);
        EXPECT_EQ (menu.addEntry ("-"), -1);
        EXPECT_EQ (menu.addEntry ("Alpha"), 1);
        EXPECT_EQ (menu.addEntry ("-GNone"), 2);
        EXPECT_EQ (menu.addEntry ("-"), -1);
        EXPECT_EQ (menu.addEntry ("Beta"), 3);
        sub->addEntry ("One");
        sub->addEntry ("-");
        sub->addEntry ("Two");
        // The sub-menu counts as entry 4; the root holds 5 entries in 7 items, the difference
        // being the two separators.
        EXPECT_EQ (menu.addSubMenu ("More", sub), 4);
        frame.addView (&menu);
    }
    using Step = OffscreenWindow::MenuStep;
};
} // namespace

TEST_F (MenuTest, EntriesAreNumberedWithoutSeparators)
{
    EXPECT_EQ (menu.getNumEntries(), 5);
    EXPECT_EQ (menu.getItems().size(), 7u);
    EXPECT_EQ (menu.getEntry (0)->text, "Title");
    EXPECT_TRUE (menu.getEntry (0)->disabled);
    EXPECT_EQ (menu.getEntry (3)->text, "Beta");
    // Positions count separators and entries don't: Beta is entry 3 at item 5, and item 1, a
    // separator, maps to -1.
    EXPECT_EQ (menu.positionOfIndex (3), 5);
    EXPECT_EQ (menu.indexOfPosition (1), -1);
    EXPECT_FALSE (menu.setCurrent (5));
    EXPECT_TRUE (menu.setCurrent (3));
    EXPECT_EQ (menu.getValue(), 3.0f);
    EXPECT_EQ (menu.getCurrentText(), "Beta");
}

TEST_F (MenuTest, KeyboardChoiceSkipsSeparatorsAndDisabledEntries)
{
    // The first Down skips the disabled title and lands on Alpha; the second passes the separator,
    // the disabled "None" and another separator to reach Beta.
    window.queueMenuSteps ({ Step::keyStep (vkDown), Step::keyStep (vkDown), Step::keyStep (vkReturn) });
    window.click ({ 20, 20 });
    EXPECT_EQ (window.popupCount(), 1);
    ASSERT_EQ (rec.changes.size(), 1u);
    EXPECT_EQ (menu.getCurrentIndex(), 3);
    EXPECT_EQ (menu.getLastChoice().menu, &menu);
    EXPECT_EQ (menu.getLastChoice().index, 3);
    EXPECT_EQ (rec.edits, (std::vector<std::string> { "begin 6", "end 6" }));
}

TEST_F (MenuTest, SubMenuChoiceIsReportedWithItsMenu)
{
    // End reaches "More", Right opens the sub-menu on "One", Down skips its separator to "Two",
    // which is sub-menu entry 1.
    window.queueMenuSteps ({ Step::keyStep (vkEnd), Step::keyStep (vkRight), Step::keyStep (vkDown),
                             Step::keyStep (vkReturn) });
    window.click ({ 20, 20 }, mouse::right);
    ASSERT_EQ (rec.changes.size(), 1u);
    EXPECT_EQ (menu.getLastChoice().menu, sub.get());
    EXPECT_EQ (menu.getLastChoice().index, 1);
    EXPECT_EQ (sub->getCurrentText(), "Two");
    EXPECT_EQ (menu.getCurrentIndex(), -1) << "the root's current entry stays";
}

TEST_F (MenuTest, PointerChoiceAndCancel)
{
    // Cancel: Escape, or a click outside the menu; the listener hears nothing.
    window.queueMenuSteps ({ Step::keyStep (vkEscape) });
    window.click ({ 20, 20 });
    window.queueMenuSteps ({ Step::clickAt ({ 195, 115 }) });
    window.click ({ 20, 20 });
    EXPECT_TRUE (rec.changes.empty());
    EXPECT_EQ (menu.getLastChoice().menu, nullptr);

    // The menu opens at the click; its first item is Title (disabled), then a
    // separator, then Alpha. A click on a disabled entry does nothing.
    const MenuStyle& style = frame.getMenuStyle();
    // Coordinates of the title and of Alpha in the menu opened at the click, from the style's
    // border, item height and separator height; the click on the title is ignored, the one on
    // Alpha chooses it.
    const int x = 20 + 20, yTitle = 20 + style.border + style.itemHeight / 2;
    const int yAlpha = 20 + style.border + style.itemHeight + style.separatorHeight + style.itemHeight / 2;
    window.queueMenuSteps ({ Step::clickAt ({ x, yTitle }), Step::clickAt ({ x, yAlpha }) });
    window.click ({ 20, 20 });
    ASSERT_EQ (rec.changes.size(), 1u);
    EXPECT_EQ (menu.getCurrentText(), "Alpha");
    ASSERT_NE (window.lastPopupImage(), nullptr);
    EXPECT_TRUE (near (window.lastPopupImage()->pixel (100, yTitle), style.background))
        << "the pop-up is drawn over the frame";
    // At (5,5), outside the menu, the pop-up image is black.
    EXPECT_TRUE (near (window.lastPopupImage()->pixel (5, 5), { 0, 0, 0, 255 }));
}

TEST_F (MenuTest, WheelStepsThroughEnabledEntries)
{
    menu.setCurrent (3);
    // Upward wheel goes from Beta to Alpha, passing over the disabled entry 2; a second step finds
    // only the disabled title and leaves Alpha, so only one change is reported.
    EXPECT_TRUE (window.wheel ({ 20, 20 }, 1.0f));
    EXPECT_EQ (menu.getCurrentIndex(), 1) << "wheel up: previous enabled entry";
    EXPECT_TRUE (window.wheel ({ 20, 20 }, 1.0f));
    EXPECT_EQ (menu.getCurrentIndex(), 1) << "nothing enabled above";
    EXPECT_EQ (rec.changes.size(), 1u);
}

TEST_F (ControlsTest, TextEditEditsInPlaceAndNotifiesWhenChanged)
{
    TextEdit edit (Rect::fromSize (10, 80, 120, 16), &rec, 9999, "Search");
    // This button has no listener, so clicking it to end the edit adds nothing to the recorder.
    OnOffButton other (Rect::fromSize (150, 80, 10, 10), nullptr, 1, guitest::twoState (10, 20, offColour, onColour));
    frame.addView (&edit);
    frame.addView (&other);
    window.click ({ 20, 85 });
    ASSERT_TRUE (edit.isEditing());
    EXPECT_EQ (frame.getFocusView(), &edit);
    // The click selects all of "Search"; "drum" replaces it, Backspace drops the m and "m kit"
    // gives "drum kit".
    window.type ("drum");            // replaces the selected text
    window.key ({ 0, vkBack, 0 });
    window.type ("m kit");
    window.render();
    EXPECT_TRUE (rec.changes.empty()) << "nothing is reported while typing";
    window.key ({ 0, vkReturn, 0 });
    EXPECT_FALSE (edit.isEditing());
    EXPECT_EQ (edit.getText(), "drum kit");
    ASSERT_EQ (rec.changes.size(), 1u);

    // Escape restores the text it had.
    window.click ({ 20, 85 });
    window.type ("xyz");
    window.key ({ 0, vkEscape, 0 });
    EXPECT_EQ (edit.getText(), "drum kit");
    EXPECT_EQ (rec.changes.size(), 1u);

    // A click elsewhere ends the edit and keeps the text.
    window.click ({ 20, 85 });
    window.key ({ 0, vkEnd, 0 });
    window.type ("s");
    // Clicking another view commits the edit: a second change, and the focus is cleared.
    window.click ({ 155, 85 });
    EXPECT_EQ (edit.getText(), "drum kits");
    EXPECT_EQ (rec.changes.size(), 2u);
    EXPECT_EQ (frame.getFocusView(), nullptr);
}

TEST (LineEditor, LimitCaretAndUtf8)
{
    // The limit counts characters, not bytes, and setText cuts to it.
    LineEditor ed (5);
    ed.setText ("abcdefgh");
    EXPECT_EQ (ed.getText(), "abcde");
    ed.setText ("h\xC3\xA9llo"); // five characters, six bytes
    EXPECT_EQ (ed.characterCount(), 5u);
    // When full, a typed character is taken but inserts nothing.
    EXPECT_EQ (ed.handleKey ({ 'x', 0, 0 }), LineEditor::KeyResult::handled) << "full";
    EXPECT_EQ (ed.handleKey ({ 0, vkLeft, 0 }), LineEditor::KeyResult::handled);
    ed.handleKey ({ 0, vkLeft, 0 });
    ed.handleKey ({ 0, vkLeft, 0 });
    // The caret starts at the end (5); three Left keys move it to 2, so Backspace removes the
    // two-byte character before it.
    EXPECT_EQ (ed.handleKey ({ 0, vkBack, 0 }), LineEditor::KeyResult::changed);
    EXPECT_EQ (ed.getText(), "hllo") << "a two-byte character is removed whole";
    ed.selectAll();
    // The selection is replaced by U+263A, which is stored as three UTF-8 bytes.
    ed.handleKey ({ 0x263A, 0, 0 });
    EXPECT_EQ (ed.getText(), "\xE2\x98\xBA");
    EXPECT_EQ (ed.handleKey ({ 0, vkReturn, 0 }), LineEditor::KeyResult::commit);
    EXPECT_EQ (ed.handleKey ({ 0, vkEscape, 0 }), LineEditor::KeyResult::cancel);
    ed.insert ("a\nb\tc");
    EXPECT_EQ (ed.getText(), "\xE2\x98\xBA" "abc") << "control characters are dropped";
}
