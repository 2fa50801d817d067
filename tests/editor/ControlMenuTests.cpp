// The editor's menus of MIDI control and settings: the parameter control menu
// that a right click opens on every parameter control, the marker of a
// waiting MIDI learn, the ECS menu, and the settings menu of the three-bar
// button with what each of its entries writes.

#include "EditorRig.h"

#include "TempDir.h"
#include "core/editor/LearnMarker.h"
#include "core/editor/SettingsMenu.h"
#include "core/editor/TVu.h"
#include "core/settings/SettingsNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace editortest;
using kelvor::Role;
namespace slot = kelvor::slot;
namespace names = kelvor::settings;

namespace
{
// Exercises the right-click parameter menu, the MIDI learn marker, the ECS option menu and the
// settings menu, checking both the entry texts they show and what each choice writes to the
// plugin, its controller map and the settings store. Menus are driven by rig.rightClickChoose,
// which opens a popup and picks an entry by its text. A text that matches nothing, such as
// "(nothing)", cancels the menu, so the returned entries can be inspected with no side effect.
// MIDI reaches the plugin only through sendController, which queues one controller event and runs
// one block. Dialogs are answered in advance with answerText, and the shown dialogs and messages
// are read back from rig.dialogs().
bool contains (const std::vector<std::string>& entries, const std::string& entry)
{
    return std::find (entries.begin(), entries.end(), entry) != entries.end();
}

/// Opens the settings menu and chooses an entry (an unknown text cancels). Answers the entries shown.
std::vector<std::string> chooseSetting (EditorRig& rig, const std::string& entry)
{
    // The settings button's menu opens on a right click, like every menu reached through
    // rightClickChoose.
    return rig.rightClickChoose (*rig.view (Role::settingsButton), entry);
}

std::string fileText (const std::filesystem::path& p)
{
    // Binary mode keeps the file's bytes and line ends exactly as written, so newline counts and
    // text searches see the real file.
    std::ifstream in (p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void sendController (EditorRig& rig, int number, int value)
{
    host::MidiEventList list;
    // A single MIDI control-change message; number and value are narrowed to bytes, so callers
    // keep them within 0..127.
    list.add (0, 0xB0, (unsigned char) number, (unsigned char) value);
    rig.engine.send (list);
    // The queued event is taken up only when a block runs, so one sample is processed before any
    // parameter is checked.
    rig.engine.process (1);
}

/// The learn marker, when it is on the frame.
const kelvor::LearnMarker* shownMarker (EditorRig& rig)
{
    // Only the frame's own views are searched; nullptr means no learn marker is shown.
    for (gui::View* v : rig.editor->frame()->getViews())
        if (auto* m = dynamic_cast<kelvor::LearnMarker*> (v))
            return m;
    return nullptr;
}
} // namespace

TEST (ParameterControlMenu, ARightClickOnTheVolumeKnobShowsItsNameValueBindingsAndCommands)
{
    EditorRig rig;
    // "(nothing)" matches no entry, so the menu is cancelled and only its entry list comes back.
    const auto entries = rig.rightClickChoose (*rig.control (slot::volume), "(nothing)");
    // With volume at 0.75, the value line reads 0.0 dB; the latch state follows the name and
    // value, and then come the value commands and the MIDI commands.
    const std::vector<std::string> expected { "-GVolume",       "-G0.0 dB",       "-",          "-GNot Latched",  "-",
                                              "Set to Default", "Set to Minimum", "Set to Maximum", "Set to Mid", "Set to Value",
                                              "Set to Random",  "Increase",       "Decrease",   "-",              "Latch to MIDI",
                                              "Unlatch MIDI",   "Set MIDI CC",    "Clear All MIDI" };
    EXPECT_EQ (entries, expected);
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::volume), 0.75f) << "the click itself changes nothing";
    // A cancelled menu must leave the editor with no menu open.
    EXPECT_FALSE (rig.editor->isMenuOpen());
}

TEST (ParameterControlMenu, ValueCommandsSetTheParameterForTheHost)
{
    EditorRig rig;
    gui::Control& knob = *rig.control (slot::dopplerAmount);
    struct Case
    {
        const char* entry;
        float before, after;
    };
    // Each case starts from 0.6: Default and Mid both give 0.5 here, while Increase and Decrease
    // step by 0.01 to 0.61 and 0.59.
    for (const Case c : { Case { "Set to Minimum", 0.6f, 0.0f }, Case { "Set to Maximum", 0.6f, 1.0f }, Case { "Set to Mid", 0.6f, 0.5f },
                          Case { "Set to Default", 0.6f, 0.5f }, Case { "Increase", 0.6f, 0.61f }, Case { "Decrease", 0.6f, 0.59f } })
    {
        rig.fx().setParameter (slot::dopplerAmount, c.before);
        rig.rightClickChoose (knob, c.entry);
        // The tolerance absorbs float rounding in 0.6 plus or minus 0.01.
        EXPECT_NEAR (rig.fx().getParameter (slot::dopplerAmount), c.after, 1e-6f) << c.entry;
    }
    rig.engine.automation.clear();
    // A random value cannot be predicted, so only its single host notification and its 0..1 range
    // are checked.
    rig.rightClickChoose (knob, "Set to Random");
    ASSERT_EQ (rig.engine.automation.size(), 1u) << "Set to Random tells the host";
    EXPECT_EQ (rig.engine.automation[0].index, slot::dopplerAmount);
    EXPECT_GE (rig.engine.automation[0].value, 0.0f);
    EXPECT_LE (rig.engine.automation[0].value, 1.0f);

    // The queued answer "25" is read as a percent and gives 0.25; the dialog is titled with the
    // parameter's name and carries its range as its label.
    rig.dialogs().answerText ("25");
    rig.rightClickChoose (knob, "Set to Value");
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::dopplerAmount), 0.25f);
    EXPECT_EQ (rig.dialogs().shown().back().text, "Doppler Amount");
    EXPECT_EQ (rig.dialogs().shown().back().label, "0 to 100%");
}

TEST (ParameterControlMenu, LatchToMidiMarksTheControlUntilAControllerBindsIt)
{
    EditorRig rig;
    gui::Control& knob = *rig.control (slot::volume);
    rig.rightClickChoose (knob, "Latch to MIDI");
    // The marker is checked only after an idle call, which gives the editor its turn to place the
    // marker on the frame.
    rig.idle();
    const kelvor::LearnMarker* marker = shownMarker (rig);
    ASSERT_NE (marker, nullptr) << "a waiting learn shows on its control";
    EXPECT_EQ (marker->slot(), slot::volume);
    EXPECT_TRUE (marker->getRect().contains (EditorRig::centreOf (knob)));
    // Hit-testing at the knob's centre must find the knob and not the marker, so clicks pass
    // through to the control.
    EXPECT_NE (rig.editor->frame()->getViewAt (EditorRig::centreOf (knob)), marker) << "the marker takes no click";
    // While a learn waits, the control's own menu carries the waiting line.
    EXPECT_TRUE (contains (rig.rightClickChoose (knob, "(nothing)"), "-GWaiting for MIDI: move a controller"));

    // Chosen again, the learn is given up and the marker goes.
    rig.rightClickChoose (knob, "Latch to MIDI");
    rig.idle();
    EXPECT_EQ (shownMarker (rig), nullptr);

    // A controller completes a learn: the menu shows the binding as stored.
    rig.rightClickChoose (knob, "Latch to MIDI");
    // Controller 7 with value 100 completes the learn, which is then shown as "MIDI CC :7".
    sendController (rig, 7, 100);
    rig.idle();
    EXPECT_EQ (shownMarker (rig), nullptr);
    // The entries returned are those shown before Unlatch took effect, so they still show the
    // binding; the next menu shows Not Latched.
    const auto entries = rig.rightClickChoose (knob, "Unlatch MIDI");
    EXPECT_TRUE (contains (entries, "-GMIDI CC :7"));
    EXPECT_FALSE (contains (entries, "-GNot Latched"));
    EXPECT_TRUE (contains (rig.rightClickChoose (knob, "(nothing)"), "-GNot Latched")) << "unlatched";
}

TEST (ParameterControlMenu, SetMidiCcShowsEveryBindingAndTheLaterOfTwoWins)
{
    EditorRig rig;
    gui::Control& volume = *rig.control (slot::volume);
    gui::Control& doppler = *rig.control (slot::dopplerAmount);
    // One parameter can hold more than one binding: 7 is stored as given, and 200 is stored as
    // 128, so the menu shows "MIDI CC :128".
    rig.dialogs().answerText ("7");
    rig.rightClickChoose (volume, "Set MIDI CC");
    rig.dialogs().answerText ("200"); // beyond 127: pitch bend
    rig.rightClickChoose (volume, "Set MIDI CC");
    auto entries = rig.rightClickChoose (volume, "(nothing)");
    EXPECT_TRUE (contains (entries, "-GMIDI CC :7"));
    EXPECT_TRUE (contains (entries, "-GMIDI CC :128"));

    // Binding CC 7 to Doppler takes it away from Volume, so the later binding wins; Volume keeps
    // only its 128.
    rig.dialogs().answerText ("7");
    rig.rightClickChoose (doppler, "Set MIDI CC");
    EXPECT_TRUE (contains (rig.rightClickChoose (doppler, "(nothing)"), "-GMIDI CC :7"));
    entries = rig.rightClickChoose (volume, "(nothing)");
    EXPECT_FALSE (contains (entries, "-GMIDI CC :7"));
    EXPECT_TRUE (contains (entries, "-GMIDI CC :128"));

    // Text that is not a number is rejected with this message, and the CC 0 check shows it was not
    // bound as 0.
    rig.dialogs().answerText ("abc");
    rig.rightClickChoose (volume, "Set MIDI CC");
    EXPECT_EQ (rig.dialogs().messages().back(), "\"abc\" is not a MIDI CC number.\nType 0 to 127 for a controller, or 128 for pitch bend.");
    EXPECT_FALSE (contains (rig.rightClickChoose (volume, "(nothing)"), "-GMIDI CC :0"));

    // Clear All MIDI chosen on Volume's menu also removes Doppler's binding.
    rig.rightClickChoose (volume, "Clear All MIDI");
    EXPECT_TRUE (contains (rig.rightClickChoose (doppler, "(nothing)"), "-GNot Latched"));
}

TEST (ParameterControlMenu, SwitchesMenusAndThePanDisplayOpenItOnARightClick)
{
    EditorRig rig;
    struct Case
    {
        int slot;
        const char* title;
    };
    // Each control's menu starts with its own first line, whether the control is a switch, a menu,
    // a stepped control or the pan display.
    for (const Case c : { Case { slot::bypass, "-GBypass On" }, Case { slot::lazyModeOn, "-GDisrupt Lazy Mode On" },
                          Case { slot::quantization, "-GDisrupt Quantization" }, Case { slot::lazyTrigger, "-GDisrupt Lazy Trigger" },
                          Case { slot::disruptAmount, "-GDisrupt Amount" } })
    {
        const float before = rig.fx().getParameter (c.slot);
        const auto entries = rig.rightClickChoose (*rig.control (c.slot), "(nothing)");
        ASSERT_FALSE (entries.empty()) << c.title;
        EXPECT_EQ (entries[0], c.title);
        // The value is compared exactly, because the right click must leave it untouched.
        EXPECT_EQ (rig.fx().getParameter (c.slot), before) << c.title << ": the right click neither toggles nor steps";
    }
    // A left click still toggles a switch.
    rig.click (*rig.control (slot::bypass));
    EXPECT_EQ (rig.fx().getParameter (slot::bypass), 1.0f);

    // The back screen's settings switches are no parameters: any button toggles them.
    rig.editor->showBackScreen();
    // An unchanged popup count shows that no menu opened, and the stored flag going from on to off
    // shows that the right click toggled the switch.
    const int popups = rig.window->popupCount();
    rig.click (*rig.view (Role::midiPresetSwitch), gui::mouse::right);
    EXPECT_EQ (rig.window->popupCount(), popups);
    EXPECT_FALSE (rig.engine.settings().readFlag (names::kMidiPreset, true));
}

TEST (EcsMenu, ItsEntriesLoadSaveAndClearTheControllerMap)
{
    EditorRig rig;
    testsupport::TempDir dir;
    // The ECS control is an OptionMenu, and choose queues a chooseText step before clicking it.
    auto* menu = dynamic_cast<gui::OptionMenu*> (rig.view (Role::ecsMenu));
    ASSERT_NE (menu, nullptr);
    auto choose = [&] (const char* entry) {
        rig.window->queueMenuSteps ({ gui::OffscreenWindow::MenuStep::chooseText (entry) });
        rig.click (*menu);
    };
    // The "7" is consumed by the dialog that setMidiController opens, which binds Volume to CC 7.
    rig.dialogs().answerText ("7");
    rig.fx().setMidiController (slot::volume);

    // The queued path answers the save file dialog, whose title must read "ECS Save".
    rig.dialogs().answerText ((dir / "mine.ecs").string());
    choose ("Save ECS");
    EXPECT_EQ (rig.dialogs().shown().back().text, "ECS Save");
    const std::string saved = fileText (dir / "mine.ecs");
    EXPECT_EQ (std::count (saved.begin(), saved.end(), '\n'), 129);

    choose ("Clear All MIDI");
    // A 0 in the stored map means that controller drives no parameter.
    EXPECT_EQ (rig.fx().storedControllerMap()[7], 0);

    rig.dialogs().answerText ((dir / "mine.ecs").string());
    choose ("Load ECS");
    EXPECT_EQ (rig.dialogs().shown().back().text, "Load ECS");
    // Loading the saved file puts Volume back on controller 7.
    EXPECT_EQ (rig.fx().storedControllerMap()[7], slot::volume);
}

TEST (SettingsMenu, ShowsTheSettingsAsStoredNow)
{
    EditorRig rig;
    auto& settings = rig.engine.settings();
    // Each write is asserted to succeed, so the menu below must reflect stored values: Tool-Tips
    // off, MIDI Bank off, channel 10.
    ASSERT_TRUE (settings.writeFlag (names::kToolTip, false));
    ASSERT_TRUE (settings.writeFlag (names::kMidiBank, false));
    ASSERT_TRUE (settings.writeNumber (names::kMidiChannel, 10));
    // Each setting shows a header and an entry whose text names the current state; choosing that
    // entry stores the opposite.
    const std::vector<std::string> expected {
        "-GControl Menu",
        "-",
        "-GScreen Size: Set to 100% Screen Size",
        "Set to 100% Screen Size",
        "Set to 150% Screen Size",
        "Set to 200% Screen Size",
        "-",
        "-GTool-Tips",
        "Tool-Tips: Off",
        "-",
        "-GComputer Keyboard",
        "Computer Keyboard: On",
        "-",
        "-GMIDI Preset Change",
        "MIDI Preset: On",
        "-",
        "-GMIDI Bank Change",
        "MIDI Bank: Off",
        "-",
        "-GMIDI Input Channel: CH 10",
        "Set MIDI Input Channel",
        "-",
        "-GExternal MIDI Capture Mode",
        "External MIDI Capture Mode: On",
        "-",
        "Reset Everything",
        "About KELVOR",
        "Goto Tolvane Website",
        "Download Latest",
    };
    EXPECT_EQ (chooseSetting (rig, "(nothing)"), expected);

    // A stored channel outside 0..16 is Omni to the engine, and so in the menu.
    for (const int stored : { 17, -3, 0 })
    {
        ASSERT_TRUE (settings.writeNumber (names::kMidiChannel, stored));
        EXPECT_TRUE (contains (chooseSetting (rig, "(nothing)"), "-GMIDI Input Channel: Omni")) << stored;
    }
    EXPECT_EQ (kelvor::settingsMenu::channelName (1), "CH 01");
    EXPECT_EQ (kelvor::settingsMenu::channelName (16), "CH 16");
}

TEST (SettingsMenu, AChoiceWritesOnlyItsOwnSettingAndCancellingWritesNothing)
{
    EditorRig rig;
    auto& settings = rig.engine.settings();
    ASSERT_TRUE (settings.writeFlag (names::kToolTip, false));
    const auto mainFile = settings.directory() / "Kelvr.conf";
    // The main settings file is compared as text to find out exactly what each choice writes.
    const std::string before = fileText (mainFile);

    // A cancelled menu leaves the file byte for byte the same.
    chooseSetting (rig, "(nothing)");
    EXPECT_EQ (fileText (mainFile), before) << "cancelled";

    // "Tool-Tips: Off" (stored "N") switches them on for this editor and stores "Y", nothing else.
    chooseSetting (rig, "Tool-Tips: Off");
    EXPECT_TRUE (rig.editor->toolTipsOn());
    EXPECT_TRUE (settings.readFlag (names::kToolTip, false));
    // Only the chosen setting is written, so no keyboard entry appears in the file.
    EXPECT_EQ (fileText (mainFile).find ("Key ="), std::string::npos) << "the keyboard setting is not written";

    struct Case
    {
        const char* entry;
        const char* name;
        bool stored;
    };
    // Each entry text names the state it leaves: "MIDI Bank: On" stores false, then "MIDI Bank:
    // Off" stores true. Reading with the opposite default proves a value was stored.
    for (const Case c : { Case { "Computer Keyboard: On", names::kKey, false }, Case { "MIDI Preset: On", names::kMidiPreset, false },
                          Case { "MIDI Bank: On", names::kMidiBank, false }, Case { "MIDI Bank: Off", names::kMidiBank, true },
                          Case { "External MIDI Capture Mode: On", names::kMidiCapture, false } })
    {
        chooseSetting (rig, c.entry);
        EXPECT_EQ (settings.readFlag (c.name, ! c.stored), c.stored) << c.entry;
    }
    EXPECT_FALSE (rig.editor->keyboardOn());
    // The tool-tip setting stays stored as on, so no "N" value for it is found.
    EXPECT_EQ (fileText (mainFile).find ("ToolTip = text:N"), std::string::npos);

    // The back screen shows the same states.
    rig.editor->showBackScreen();
    EXPECT_EQ (rig.screens().backSwitches[0]->getValue(), 0.0f); // keyboard
    EXPECT_EQ (rig.screens().backSwitches[1]->getValue(), 0.0f); // MIDI preset
    EXPECT_EQ (rig.screens().backSwitches[2]->getValue(), 1.0f); // MIDI bank
    EXPECT_EQ (rig.screens().backSwitches[3]->getValue(), 0.0f); // capture
}

TEST (SettingsMenu, SwitchingCaptureFromTheMenuResetsThePickup)
{
    EditorRig rig; // capture on
    rig.dialogs().answerText ("7");
    rig.fx().setMidiController (slot::volume); // picks up from 0.75
    rig.fx().setParameter (slot::volume, 0.2f); // the user moved it since
    sendController (rig, 7, 25);               // 0.197: far from 0.75
    ASSERT_FLOAT_EQ (rig.fx().getParameter (slot::volume), 0.2f);

    chooseSetting (rig, "External MIDI Capture Mode: On");  // off, and a fresh pick-up
    chooseSetting (rig, "External MIDI Capture Mode: Off"); // on again, picking up from 0.2
    sendController (rig, 7, 25);
    // 25 x 0.007874016 = 25/127, about 0.197; near the fresh reference of 0.2 it is picked up and
    // applied.
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::volume), 25 * 0.007874016f);

    // The back screen's switch only stores the mode: the pick-up state stays.
    rig.fx().setProgram (0); // references are the program's values again (Volume 0.197)
    rig.fx().setParameter (slot::volume, 0.6f);
    sendController (rig, 7, 76); // 0.598: far from 0.197
    ASSERT_FLOAT_EQ (rig.fx().getParameter (slot::volume), 0.6f);
    // The back-screen switch turns capture off and on again but keeps the pick-up state, so 76
    // (0.598) is still far from the 0.197 reference and Volume stays at 0.6.
    rig.editor->showBackScreen();
    gui::View& capture = *rig.view (Role::midiCaptureSwitch);
    rig.click (capture);
    EXPECT_FALSE (rig.engine.settings().readFlag (names::kMidiCapture, true));
    rig.click (capture);
    EXPECT_TRUE (rig.engine.settings().readFlag (names::kMidiCapture, false));
    sendController (rig, 7, 76);
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::volume), 0.6f);
}

TEST (SettingsMenu, ScreenSizeAboutWebSiteAndReset)
{
    EditorRig rig;
    // Choosing 150% stores index 1 and announces the change, while this window stays at scale
    // index 0.
    chooseSetting (rig, "Set to 150% Screen Size");
    EXPECT_EQ (rig.dialogs().messages().back(), "When you next open KELVOR, it'll open in 150% Screen Mode");
    EXPECT_EQ (rig.editor->scaleIndex(), 0) << "this window keeps its size";
    EXPECT_EQ (rig.engine.settings().readScreenSize(), 1) << "the next editor opens at 150 %";

    // The about text is compared whole, line breaks included.
    chooseSetting (rig, "About KELVOR");
    EXPECT_EQ (rig.dialogs().messages().back(), "Tolvane KELVOR Effect.\n"
                                                "VST2.4/3 Plugin Version 1.0.0a for Linux.\n"
                                                "By the Tolvane KELVOR team.\n"
                                                "Graphics By the Tolvane KELVOR team.\n"
                                                "\n"
                                                "Copyright (C) Tolvane. All rights reserved.\n"
                                                "www.tolvane.com.\n");

    // The choice must hand exactly one address to the desktop.
    chooseSetting (rig, "Goto Tolvane Website");
    ASSERT_EQ (rig.openedOnDesktop.size(), 1u);
    EXPECT_EQ (rig.openedOnDesktop[0], "https://www.tolvane.com/");

    // Reset Everything waits for the audio thread's next block.
    rig.fx().setStep (slot::lazyTrigger, 2); // "Note"
    // One block lets the trigger step take effect before the note arrives.
    rig.engine.process (1);
    host::MidiEventList note;
    note.add (0, 0x90, 64, 90);
    rig.engine.send (note);
    rig.engine.process (1);
    ASSERT_TRUE (rig.fx().panProcessor().noteHeld (64));
    chooseSetting (rig, "Reset Everything");
    // The note is still held after the choice and clears only when the next block runs.
    EXPECT_TRUE (rig.fx().panProcessor().noteHeld (64));
    rig.engine.process (1);
    EXPECT_FALSE (rig.fx().panProcessor().noteHeld (64));

    // The channel entry opens the channel dialog.
    rig.dialogs().answerText ("12");
    chooseSetting (rig, "Set MIDI Input Channel");
    EXPECT_EQ (rig.engine.settings().readNumber (names::kMidiChannel), 12);
    EXPECT_EQ (rig.fx().midiChannel(), 11);
}

// A question waits for its answer without holding the host: the click that
// asks comes from the window system (the editor's idle), the host's idle
// calls return while the answer is awaited and the meters follow the engine
// meanwhile; the answer then arrives where it did (the controller is bound).
// Closing the window while a question waits cancels it.
TEST (ParameterControlMenu, AQuestionWaitsWhileTheHostsIdleGoesOnAndTheAnswerArrives)
{
    EditorRig rig;
    // With waiting on, a question stays open until answerText delivers its answer.
    rig.dialogs().waitForAnswers (true);
    gui::Control& volume = *rig.control (slot::volume);
    rig.window->queueMenuSteps ({ gui::OffscreenWindow::MenuStep::chooseText ("Set MIDI CC") });
    // Posting the click runs it from the window's own queue during idle, the way a real click
    // arrives from the window system.
    rig.window->post ([&] { rig.click (volume, gui::mouse::right); });
    rig.idle();
    ASSERT_TRUE (rig.dialogs().isWaiting());
    ASSERT_TRUE (rig.editor->isAsking()) << "the idle call returned while the question waits";

    const kelvor::TVu& meter = *rig.screens().meters[0];
    // The count of covered meter rows before any level is set is the baseline; fewer covered rows
    // means a higher reading.
    const int emptyRows = meter.coverRows();
    rig.editor->setMeterLevels (0.9f, 0.9f, 0.9f, 0.9f);
    // Several idle calls give the meters time to rise toward 0.9 while the question is still open.
    for (int i = 0; i < 5; ++i)
        rig.idle();
    EXPECT_TRUE (rig.editor->isAsking());
    EXPECT_LT (meter.coverRows(), emptyRows) << "the meters follow the engine while the question waits";

    // The answer is picked up on the next idle, which binds controller 12 to Volume.
    rig.dialogs().answerText ("12");
    rig.idle();
    EXPECT_FALSE (rig.editor->isAsking());
    EXPECT_EQ (rig.fx().storedControllerMap()[12], slot::volume);

    // Closed while the question waits: cancelled, nothing bound.
    rig.window->queueMenuSteps ({ gui::OffscreenWindow::MenuStep::chooseText ("Set MIDI CC") });
    rig.window->post ([&] { rig.click (volume, gui::mouse::right); });
    rig.idle();
    ASSERT_TRUE (rig.editor->isAsking());
    // Closing the window cancels the waiting question, so the late "13" binds nothing and 12 keeps
    // its binding.
    rig.close();
    EXPECT_FALSE (rig.dialogs().isWaiting());
    rig.dialogs().answerText ("13"); // too late: nobody asks any more
    EXPECT_EQ (rig.fx().storedControllerMap()[13], 0);
    EXPECT_EQ (rig.fx().storedControllerMap()[12], slot::volume);
}
