// Stepping presets and folders from the computer keyboard: the key table,
// the three ways keys arrive (the host's key events, the frame's handler,
// polling with the latch), the conditions they need and the shared 333 ms
// rate limit. The editor's clock is the test's; nothing sleeps.

#include "LibraryEditorRig.h"

#include "core/model/TextCodec.h"
#include "gui/TextEdit.h"

#include <gtest/gtest.h>

using namespace editortest;
using kelvor::Role;

namespace
{
/// The editor on "000 Introduction" with P01 … P40, the pointer over the frame.
struct KeyRig : LibraryEditorRig
{
    KeyRig() : LibraryEditorRig ([] (auto& bank) { layOutStandardLibrary (bank, 40); })
    {
        rig->window->mouseMove ({ 400, 300 });
        wait();
    }
    /// A key held down for `ms`, looked at by the idle cycle every 40 ms; the host plays meanwhile.
    void hold (gui::VirtualKey key, std::uint32_t ms)
    {
        rig->window->setKeyDown (key, true);
        for (std::uint32_t t = 0; t < ms; t += 40)
        {
            rig->idle();
            settle();
        }
        rig->window->setKeyDown (key, false);
        rig->idle();
    }
    /// The window system sends the frame a key (an auto-repeat every 40 ms while held).
    bool press (gui::VirtualKey key) { return rig->window->key (gui::KeyCode { 0, (unsigned char) key, 0 }); }
    /// A requested load takes effect.
    void settle()
    {
        library().waitUntilIdle (std::chrono::seconds (10));
        rig->engine.process (256);
    }
};
} // namespace

TEST (Keys, TheKeyTableStepsPresetsByOneOrAColumnAndFoldersByPage)
{
    KeyRig k;
    struct Case
    {
        gui::VirtualKey key;
        const char* after;
    };
    const Case cases[] = {
        { gui::vkUp, "000 Introduction/P01" }, // the first preset: nothing before it
        { gui::vkDown, "000 Introduction/P02" },  { gui::vkRight, "000 Introduction/P34" },
        { gui::vkRight, "000 Introduction/P34" }, // no slot 66: nothing
        { gui::vkLeft, "000 Introduction/P02" },  { gui::vkUp, "000 Introduction/P01" },
        { gui::vkPageDown, "001 Favorites/Default" }, { gui::vkPageUp, "000 Introduction/P01" },
        { gui::vkPageUp, "000 Introduction/P01" }, // no folder before the first
    };
    for (const Case& c : cases)
    {
        k.hold (c.key, 40);
        k.settle();
        EXPECT_EQ (k.current(), c.after) << "key " << int (c.key);
        k.wait();
    }
}

TEST (Keys, AHeldKeyStepsOnceAndAgainOnlyAfterReleaseAndTheRateLimit)
{
    KeyRig k;
    k.hold (gui::vkDown, 2000);
    EXPECT_EQ (k.current(), "000 Introduction/P02") << "held for two seconds: one step";
    k.hold (gui::vkDown, 40);
    EXPECT_EQ (k.current(), "000 Introduction/P03") << "released and pressed again";
    k.hold (gui::vkDown, 40);
    EXPECT_EQ (k.current(), "000 Introduction/P03") << "pressed again within 333 ms of the last step";
    k.wait();
    k.hold (gui::vkDown, 40);
    EXPECT_EQ (k.current(), "000 Introduction/P04");

    // Two keys at once: the first acts, the second waits until both are released.
    k.wait();
    k.rig->window->setKeyDown (gui::vkDown, true);
    k.rig->window->setKeyDown (gui::vkPageDown, true);
    for (int i = 0; i < 20; ++i)
    {
        k.rig->idle();
        k.settle();
    }
    k.rig->window->setKeyDown (gui::vkDown, false);
    k.rig->idle();
    k.rig->idle (400);
    EXPECT_EQ (k.current(), "000 Introduction/P05") << "Page Down still held after Down: no folder step";
    k.rig->window->setKeyDown (gui::vkPageDown, false);
}

TEST (Keys, RepeatedKeyEventsStepAtMostThreeTimesASecond)
{
    KeyRig k;
    // The window system repeats a held key every 40 ms; the frame takes the arrows.
    for (int i = 0; i < 25; ++i)
    {
        EXPECT_TRUE (k.press (gui::vkDown));
        k.settle();
        k.rig->idle();
    }
    EXPECT_EQ (k.current(), "000 Introduction/P04") << "one second of repeats: three steps";
    EXPECT_FALSE (k.press (gui::vkPageDown)) << "the frame leaves the page keys to the poll";
    EXPECT_FALSE (k.press (gui::vkEscape));
}

TEST (Keys, PageDownTwiceWithin300msStepsTheFolderOnce)
{
    KeyRig k;
    k.hold (gui::vkPageDown, 40);
    k.hold (gui::vkPageDown, 40);
    k.hold (gui::vkPageDown, 40);
    EXPECT_EQ (k.current(), "001 Favorites/Default");
    k.wait();
    k.hold (gui::vkPageDown, 40);
    EXPECT_EQ (k.current(), "010 Other/O1");
    // One limit for every step: a preset step right after a folder step waits.
    k.hold (gui::vkDown, 40);
    k.settle();
    EXPECT_EQ (k.current(), "010 Other/O1");
}

// A session made with another library names a folder this one does not
// hold: the page keys, the folder menu's wheel and its arrows step from the
// start of the folder list.
TEST (Keys, FolderStepsFromAFolderTheLibraryDoesNotHoldGoToTheFirstFolder)
{
    struct Case
    {
        const char* how;
        std::function<void (KeyRig&)> step;
    };
    const auto wheel = [] (KeyRig& k, float distance) { k.rig->window->wheel (EditorRig::centreOf (k.folderMenu()), distance); };
    const auto arrow = [] (KeyRig& k, int x) {
        const gui::Rect f = k.folderMenu().getRect();
        k.rig->window->click ({ f.left + x, f.top + f.height() / 2 });
    };
    const Case cases[] = {
        { "Page Down", [] (KeyRig& k) { k.hold (gui::vkPageDown, 40); } },
        { "Page Up", [] (KeyRig& k) { k.hold (gui::vkPageUp, 40); } },
        { "wheel down", [&] (KeyRig& k) { wheel (k, -1.0f); } },
        { "wheel up", [&] (KeyRig& k) { wheel (k, 1.0f); } },
        { "previous-folder arrow", [&] (KeyRig& k) { arrow (k, 10); } },
        { "next-folder arrow", [&] (KeyRig& k) { arrow (k, 20); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.how);
        KeyRig k;
        k.rig->fx().encodeText ("Elsewhere", kelvor::kFolderNameFirstSlot, kelvor::kFolderNameSlots, kelvor::TextPlace::programRecord);
        k.rig->fx().encodeText ("Their Preset", kelvor::kPresetNameFirstSlot, kelvor::kPresetNameSlots, kelvor::TextPlace::programRecord);
        ASSERT_EQ (k.current(), "Elsewhere/Their Preset");
        c.step (k);
        k.settle();
        EXPECT_EQ (k.current(), "000 Introduction/P01");
    }
}

TEST (Keys, ActOnlyWithTheSettingOnTheWindowActiveThePointerInsideAndNoMenuOrTextField)
{
    struct Case
    {
        const char* what;
        std::function<void (KeyRig&)> set, unset;
        bool frameToo; ///< the keys the window system sends the frame wait too
    };
    gui::TextEdit field ({ 0, 0, 100, 20 });
    const Case cases[] = {
        { "keyboard control off",
          [] (KeyRig& k) {
              // The back screen's switch "Preset Keyboard Control On/Off".
              k.rig->click (*k.rig->view (Role::backArea));
              k.rig->click (*k.rig->view (Role::keyboardSwitch));
              EXPECT_FALSE (k.rig->editor->keyboardOn());
              k.rig->click (*k.rig->view (Role::fullFrameArea));
              k.rig->window->mouseMove ({ 400, 300 });
          },
          [] (KeyRig& k) {
              k.rig->click (*k.rig->view (Role::backArea));
              k.rig->click (*k.rig->view (Role::keyboardSwitch));
              k.rig->click (*k.rig->view (Role::fullFrameArea));
              k.rig->window->mouseMove ({ 400, 300 });
          },
          true },
        { "another window active", [] (KeyRig& k) { k.rig->window->setActive (false); },
          [] (KeyRig& k) { k.rig->window->setActive (true); }, false },
        { "pointer outside", [] (KeyRig& k) { k.rig->window->mouseMove ({ -5, 300 }); },
          [] (KeyRig& k) { k.rig->window->mouseMove ({ 400, 300 }); }, false },
        { "a pop-up menu open", [] (KeyRig& k) { k.rig->editor->menuOpened(); },
          [] (KeyRig& k) { k.rig->editor->menuClosed(); }, false },
        { "a text field takes the keys",
          [&field] (KeyRig& k) {
              k.rig->editor->frame()->addView (&field);
              k.rig->editor->frame()->setFocusView (&field);
              field.startEditing();
          },
          [&field] (KeyRig& k) {
              k.rig->editor->frame()->setFocusView (nullptr);
              k.rig->editor->frame()->removeView (&field);
          },
          true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        KeyRig k;
        c.set (k);
        k.hold (gui::vkDown, 200);
        if (c.frameToo)
        {
            EXPECT_FALSE (k.press (gui::vkDown));
        }
        k.settle();
        EXPECT_EQ (k.current(), "000 Introduction/P01");
        // The same key acts once the condition is gone and the key is pressed anew.
        c.unset (k);
        k.wait();
        k.hold (gui::vkDown, 40);
        k.settle();
        EXPECT_EQ (k.current(), "000 Introduction/P02");
    }
}

TEST (Keys, AKeyHeldWhileThePointerComesInOrATextFieldIsLeftDoesNotAct)
{
    gui::TextEdit field ({ 0, 0, 100, 20 });
    struct Case
    {
        const char* what;
        std::function<void (KeyRig&)> before, after;
    };
    const Case cases[] = {
        { "the pointer comes in", [] (KeyRig& k) { k.rig->window->mouseMove ({ -5, 300 }); },
          [] (KeyRig& k) { k.rig->window->mouseMove ({ 400, 300 }); } },
        { "the text field is left",
          [&field] (KeyRig& k) {
              k.rig->editor->frame()->addView (&field);
              k.rig->editor->frame()->setFocusView (&field);
              field.startEditing();
          },
          [&field] (KeyRig& k) {
              k.rig->editor->frame()->setFocusView (nullptr);
              k.rig->editor->frame()->removeView (&field);
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        KeyRig k;
        c.before (k);
        k.rig->window->setKeyDown (gui::vkDown, true);
        k.rig->idle();
        c.after (k);
        for (int i = 0; i < 5; ++i)
            k.rig->idle();
        k.rig->window->setKeyDown (gui::vkDown, false);
        k.rig->idle();
        k.settle();
        EXPECT_EQ (k.current(), "000 Introduction/P01");
    }
}

TEST (Keys, WithAHostThatSendsKeysTheyComeFromItsEventsNotFromPolling)
{
    KeyRig k;
    k.rig->engine.product = "Cubase";
    k.rig->close();
    k.rig->open();
    k.rig->window->mouseMove ({ 400, 300 });
    ASSERT_TRUE (k.rig->editor->hostKeys());
    k.wait();
    k.hold (gui::vkDown, 200);
    k.settle();
    EXPECT_EQ (k.current(), "000 Introduction/P01") << "no polling";

    vst2::VstKeyCode down { 0, gui::vkDown, 0 }, escape { 0x1b, gui::vkEscape, 0 };
    EXPECT_TRUE (k.rig->editor->onKeyDown (down));
    k.settle();
    EXPECT_EQ (k.current(), "000 Introduction/P02");
    EXPECT_TRUE (k.rig->editor->onKeyDown (down)) << "taken, though the rate limit swallowed it";
    EXPECT_FALSE (k.rig->editor->onKeyDown (escape)) << "other keys stay the host's";
    k.rig->window->mouseMove ({ -5, 300 });
    k.wait();
    EXPECT_FALSE (k.rig->editor->onKeyDown (down)) << "the pointer is not over the editor";
}

TEST (Keys, TheHostsKeyEventsStepFromAnyHostAndAPressActsOnceWhicheverPathSeesIt)
{
    KeyRig k;
    ASSERT_FALSE (k.rig->editor->hostKeys());
    vst2::VstKeyCode down { 0, gui::vkDown, 0 }, space { ' ', 0, 0 };
    // The host forwards a press and then its auto-repeat for 1.2 s, while the
    // poll sees the key held: one step, and every repeat is taken (the host
    // does not act on it either).
    k.rig->window->setKeyDown (gui::vkDown, true);
    EXPECT_TRUE (k.rig->editor->onKeyDown (down));
    for (int i = 0; i < 30; ++i)
    {
        k.rig->idle();
        k.settle();
        EXPECT_TRUE (k.rig->editor->onKeyDown (down));
    }
    k.rig->window->setKeyDown (gui::vkDown, false);
    k.rig->idle();
    k.settle();
    EXPECT_EQ (k.current(), "000 Introduction/P02");
    EXPECT_FALSE (k.rig->editor->onKeyDown (space)) << "keys outside the table stay the host's";

    // The poll sees the next press first; the host's event for it is taken without a second step.
    k.wait();
    k.rig->window->setKeyDown (gui::vkDown, true);
    k.rig->idle();
    EXPECT_TRUE (k.rig->editor->onKeyDown (down));
    k.rig->window->setKeyDown (gui::vkDown, false);
    k.rig->idle (400);
    k.settle();
    EXPECT_EQ (k.current(), "000 Introduction/P03");
}
