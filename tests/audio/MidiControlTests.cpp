// MIDI control on APlugin: learning and binding controllers as the parameter
// control menu does it (with capture), clearing, controller-map files loaded
// and saved through the dialogs, the MIDI input channel dialog, "Reset
// Everything" and typed values that are no number.

#include "Rigs.h"

#include "TempDir.h"
#include "core/settings/SettingsNames.h"
#include "sys/Dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace audiotest;
namespace slot = kelvor::slot;
namespace names = kelvor::settings;

namespace
{
// The cast throws std::bad_cast unless the rig was built with scripted dialogs. Every helper and
// test below relies on that type to queue answers (answerText) and to read back what was shown
// (shown, messages).
sys::ScriptedDialogs& dialogsOf (EngineRig& rig) { return dynamic_cast<sys::ScriptedDialogs&> (rig->dialogs()); }

// Builds one control-change message: status 0xB0 ORed with a channel index from 0 to 15, so
// channel 2 gives 0xB2. Processing a single sample services the event before the test reads any
// parameter.
void controller (EngineRig& rig, int number, int value, int channel = 0)
{
    host::MidiEventList list;
    list.add (0, (unsigned char) (0xB0 | channel), (unsigned char) number, (unsigned char) value);
    rig.send (list);
    rig.process (1);
}

// Sends pitch bend on channel index 0. The bytes go LSB first, and the 14-bit value is
// msb*128+lsb: (0, 64) is 8192, the centre, read as 0.5; (127, 127) is 16383, read as 16383/16384
// = 0.99993896.
void pitchBend (EngineRig& rig, int lsb, int msb)
{
    host::MidiEventList list;
    list.add (0, 0xE0, (unsigned char) lsb, (unsigned char) msb);
    rig.send (list);
    rig.process (1);
}

/// "Set MIDI CC" for a slot with a typed answer.
void setController (EngineRig& rig, int slotIndex, const std::string& answer)
{
    // The answer has to be queued before the call, because setMidiController shows the text dialog
    // and takes the queued answer from it.
    dialogsOf (rig).answerText (answer);
    rig->setMidiController (slotIndex);
}

std::string readFile (const std::filesystem::path& p)
{
    // Binary mode keeps "\r\n" line ends exactly as written, so saved files compare byte for byte.
    std::ifstream in (p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile (const std::filesystem::path& p, const std::string& bytes)
{
    // A temporary stream, flushed and closed at the end of the statement, so the file is complete
    // before the engine opens it.
    std::ofstream (p, std::ios::binary) << bytes;
}

// Builds the expected controller-map text: one number per entry from 0 to lines-1, either the
// bound slot or 0. The default of 129 lines covers controllers 0..127 plus entry 128 for pitch
// bend. Passing 128 gives a file one line short.
std::string ecsText (const std::vector<std::pair<int, int>>& bound, int lines = 129, const char* end = "\n")
{
    std::string text;
    for (int n = 0; n < lines; ++n)
    {
        int v = 0;
        // If an entry is listed twice, the later pair wins, because the loop keeps overwriting v.
        for (auto [entry, s] : bound)
            if (entry == n)
                v = s;
        text += std::to_string (v) + end;
    }
    return text;
}
} // namespace

// With capture on, learning binds the controller but does not apply the learning message itself.
// After that, the controller moves the parameter only once it comes within 0.01 of the present
// value.
TEST (MidiControl, LearningVolumeFromController7KeepsItsValueUntilTheControllerPicksItUp)
{
    EngineRig rig; // capture on
    ASSERT_FLOAT_EQ (rig->getParameter (slot::volume), 0.75f);
    rig->latchToMidi (slot::volume);
    EXPECT_EQ (rig->learnTarget(), slot::volume);
    controller (rig, 7, 100); // 100/127 ≈ 0.787: not within 0.01 of 0.75
    EXPECT_EQ (rig->learnTarget(), 0) << "the learn is done";
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 0.75f) << "the learning message itself changes nothing";
    controller (rig, 7, 95); // 0.748: picks Volume up
    // 0.007874016 is 1/127, so controller value 95 gives 95/127 ≈ 0.748.
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 95 * 0.007874016f);
    controller (rig, 7, 10); // and follows freely from then on
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 10 * 0.007874016f);
    EXPECT_EQ (rig->storedControllerMap()[7], slot::volume) << "the binding is stored";

    // Pitch bend learned for Doppler Amount, with capture off: centre is 0.5, full up 0.99993896.
    ASSERT_TRUE (rig.settings().writeFlag (names::kMidiCapture, false));
    // With capture off, the learning message is applied at once, so the centre bend sets Doppler
    // Amount to 0.5 straight away.
    rig->latchToMidi (slot::dopplerAmount);
    pitchBend (rig, 0, 64);
    EXPECT_FLOAT_EQ (rig->getParameter (slot::dopplerAmount), 0.5f);
    pitchBend (rig, 127, 127);
    EXPECT_FLOAT_EQ (rig->getParameter (slot::dopplerAmount), 0.99993896f);
    // Pitch bend is stored in entry 128, just past the 128 controller entries.
    EXPECT_EQ (rig->storedControllerMap()[128], slot::dopplerAmount);
}

TEST (MidiControl, ChannelModeMessagesAreNeverLearnedButController122Is)
{
    struct Case
    {
        int number;
        bool learned;
    };
    // Each case gets a fresh rig, so no binding or learn carries over. Controllers 120, 121 and
    // 123 are channel-mode messages and are skipped; 122 is learned like any other controller.
    for (const Case c : { Case { 120, false }, Case { 121, false }, Case { 123, false }, Case { 122, true } })
    {
        EngineRig rig;
        ASSERT_TRUE (rig.settings().writeFlag (names::kMidiCapture, false));
        rig->latchToMidi (slot::volume);
        controller (rig, c.number, 0);
        EXPECT_EQ (rig->storedControllerMap()[(size_t) c.number] == slot::volume, c.learned) << c.number;
        // With capture off, a learned controller sending 0 sets Volume to 0.0 at once. An
        // unlearned one leaves it at 0.75.
        EXPECT_EQ (rig->getParameter (slot::volume) == 0.0f, c.learned) << c.number;
        EXPECT_EQ (rig->learnTarget() == 0, c.learned) << c.number << ": a channel-mode message leaves the learn waiting";
    }
}

TEST (MidiControl, AWaitingLearnIsGivenUpByLatchingAgainOrUnlatching)
{
    EngineRig rig;
    ASSERT_TRUE (rig.settings().writeFlag (names::kMidiCapture, false));
    rig->latchToMidi (slot::volume);
    // Latching the slot that is already waiting cancels the learn, so controller 7 afterwards
    // binds nothing.
    rig->latchToMidi (slot::volume); // chosen again: given up
    EXPECT_EQ (rig->learnTarget(), 0);
    controller (rig, 7, 0);
    EXPECT_EQ (rig->storedControllerMap()[7], 0);

    rig->latchToMidi (slot::volume);
    rig->unlatchMidi (slot::dopplerAmount); // another parameter's unlatch leaves Volume's learn alone
    EXPECT_EQ (rig->learnTarget(), slot::volume);
    rig->unlatchMidi (slot::volume);
    EXPECT_EQ (rig->learnTarget(), 0);
    controller (rig, 7, 0);
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 0.75f);

    rig->latchToMidi (slot::volume);
    // Only one learn waits at a time, so controller 7 goes to Disrupt Left and Volume stays
    // unbound.
    rig->latchToMidi (slot::disruptLeft); // the later choice wins
    controller (rig, 7, 0);
    EXPECT_EQ (rig->storedControllerMap()[7], slot::disruptLeft);

    // Text slots (the preset and folder names) can never be learned.
    rig->latchToMidi (120);
    EXPECT_EQ (rig->learnTarget(), 0);
}

TEST (MidiControl, SetMidiCcBindsTypedNumbersAndRefusesTheRest)
{
    EngineRig rig;
    struct Case
    {
        const char* answer;
        int entry; ///< -1: nothing bound
        bool refused;
    };
    // Spaces around the number and a leading '+' are accepted. Anything above 127, even a number
    // too long for an int, lands in entry 128. An empty answer binds nothing and shows no message.
    // Letters, negatives and trailing junk are refused with one message.
    for (const Case c : { Case { "7", 7, false }, Case { " 12 ", 12, false }, Case { "+0", 0, false }, Case { "200", 128, false },
                          Case { "128", 128, false }, Case { "99999999999999", 128, false }, Case { "abc", -1, true },
                          Case { "-1", -1, true }, Case { "7x", -1, true }, Case { "", -1, false } })
    {
        // The map and the log are cleared before each case, so the count and the message size
        // below reflect only that case.
        rig->clearAllMidi();
        dialogsOf (rig).clearLog();
        setController (rig, slot::disruptRight, c.answer);
        const kelvor::ControllerEntries stored = rig->storedControllerMap();
        // The count runs over the whole map, so it proves that exactly one entry holds the slot,
        // not merely that the expected entry does.
        const int bound = (int) std::count (stored.begin(), stored.end(), slot::disruptRight);
        EXPECT_EQ (bound, c.entry < 0 ? 0 : 1) << c.answer;
        if (c.entry >= 0)
        {
            EXPECT_EQ (stored[(size_t) c.entry], slot::disruptRight) << c.answer;
        }
        EXPECT_EQ (dialogsOf (rig).messages().size(), c.refused ? 1u : 0u) << c.answer;
    }
    ASSERT_GE (dialogsOf (rig).shown().size(), 1u);
    // The dialog's title, label and empty initial text come from the first case; later cases
    // append further entries.
    EXPECT_EQ (dialogsOf (rig).shown()[0].text, "MIDI CC (0 - 127)");
    EXPECT_EQ (dialogsOf (rig).shown()[0].label, "MIDI CC : Disrupt Right");
    EXPECT_EQ (dialogsOf (rig).shown()[0].initial, "");
}

TEST (MidiControl, TheLaterOfTwoBindingsOfOneControllerWins)
{
    EngineRig rig;
    ASSERT_TRUE (rig.settings().writeFlag (names::kMidiCapture, false));
    setController (rig, slot::volume, "7");
    // Volume now holds entries 7 and 8. A slot may own several controllers, but each controller
    // drives one slot.
    setController (rig, slot::volume, "8"); // Volume on two controllers
    setController (rig, slot::dopplerAmount, "7");
    const kelvor::ControllerEntries stored = rig->storedControllerMap();
    EXPECT_EQ (stored[7], slot::dopplerAmount);
    EXPECT_EQ (stored[8], slot::volume);
    // Controller 7 now drives only Doppler Amount. 127/127 gives exactly 1.0, and Volume keeps
    // 0.75.
    controller (rig, 7, 127);
    EXPECT_FLOAT_EQ (rig->getParameter (slot::dopplerAmount), 1.0f);
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 0.75f);

    // Unlatch frees every entry of its parameter, in memory and in the settings.
    rig->unlatchMidi (slot::volume);
    // Unlatching Volume also frees entry 8, so that controller no longer moves it.
    EXPECT_EQ (rig->storedControllerMap()[8], 0);
    controller (rig, 8, 0);
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 0.75f);
}

TEST (MidiControl, AfterClearAllMidiABoundControllerPicksUpFromThePresentValue)
{
    EngineRig rig; // capture on
    setController (rig, slot::volume, "7");
    rig->clearAllMidi();
    EXPECT_EQ (rig->storedControllerMap(), kelvor::ControllerEntries {});
    // The value is moved after the clear, so the pickup reference must come from the present value
    // (0.4), not from the value before the clear.
    rig.set (slot::volume, 0.4f); // moved after the clear
    setController (rig, slot::volume, "7");
    // 70/127 ≈ 0.551 is more than 0.01 from 0.4, so Volume is held. 51/127 ≈ 0.4016 then falls
    // inside the window.
    controller (rig, 7, 70); // 0.551: not yet
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 0.4f);
    controller (rig, 7, 51); // 0.4016: within 0.01 of 0.4, takes over at once
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 51 * 0.007874016f);
    controller (rig, 7, 127);
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 1.0f);
}

TEST (MidiControl, EntriesNamingTextSlotsDriveNothing)
{
    // A hand-edited setting binds controller 7 to a letter of the preset name
    // and controller 8 to 256.
    EngineRig rig ([] (kelvor::SettingsStore& s) {
        // Entry 7 names slot 112, a preset-name letter, and entry 8 names 256. Neither should move
        // any value.
        s.writeMapEntry (7, 112);
        s.writeMapEntry (8, 256);
    });
    ASSERT_TRUE (rig.settings().writeFlag (names::kMidiCapture, false));
    // The letter is read before the controllers are sent, so any change they cause would show in
    // the comparison.
    const float letter = rig->getParameter (112);
    controller (rig, 7, 3);
    controller (rig, 8, 3);
    EXPECT_EQ (rig->getParameter (112), letter);
}

TEST (MidiControl, ControllerMapFilesLoadAndSaveThroughTheFileChoosers)
{
    testsupport::TempDir dir;
    EngineRig rig; // capture on
    auto& dialogs = dialogsOf (rig);

    // Save: every entry as "%d\n", through the save chooser named "ECS Save".
    setController (rig, slot::volume, "7");
    setController (rig, slot::dopplerAmount, "128");
    // The queued path is the save chooser's answer. The label below shows the chooser opening in
    // the map folder from the startup settings, with KELVOR.ecs as the default name.
    dialogs.answerText ((dir / "map.ecs").string());
    rig->saveEcsFile();
    EXPECT_EQ (readFile (dir / "map.ecs"), ecsText ({ { 7, slot::volume }, { 128, slot::dopplerAmount } }));
    const auto& save = dialogs.shown().back();
    EXPECT_EQ (save.kind, "save");
    EXPECT_EQ (save.text, "ECS Save");
    EXPECT_EQ (save.initial, "KELVOR.ecs");
    EXPECT_EQ (save.label, rig->startupSettings().ecsDir);

    // A save that cannot be written says so.
    dialogs.answerText ((dir / "no such folder" / "map.ecs").string());
    // The folder does not exist, so the write fails and the engine reports it with a message.
    rig->saveEcsFile();
    EXPECT_EQ (dialogs.messages().back(), "Problem with ECS File");

    // Load: a file with Windows line ends replaces the map, in the settings too.
    writeFile (dir / "crlf.ecs", ecsText ({ { 1, slot::disruptLeft }, { 122, 256 } }, 129, "\r\n"));
    // This value, set before loading, is the pickup reference for the loaded binding of controller
    // 1.
    rig.set (slot::disruptLeft, 0.3f); // the value at the moment of loading
    dialogs.answerText ((dir / "crlf.ecs").string());
    rig->loadEcsFile();
    EXPECT_EQ (dialogs.shown().back().text, "Load ECS");
    kelvor::ControllerEntries expected {};
    expected[1] = slot::disruptLeft;
    // Entry 122 keeps 256 exactly as loaded: loading stores entries unchecked, and such an entry
    // drives nothing.
    expected[122] = 256;
    EXPECT_EQ (rig->storedControllerMap(), expected);
    // The loaded binding picks up from the value the parameter had when the file was loaded.
    controller (rig, 1, 100);
    // 100/127 ≈ 0.787 is far from 0.3, so the value is held. 38/127 ≈ 0.2992 comes within 0.01 and
    // takes over.
    EXPECT_FLOAT_EQ (rig->getParameter (slot::disruptLeft), 0.3f);
    controller (rig, 1, 38); // 0.2992
    EXPECT_FLOAT_EQ (rig->getParameter (slot::disruptLeft), 38 * 0.007874016f);
    controller (rig, 7, 0);
    // The load replaced the whole map, so Volume's earlier binding of controller 7 is gone.
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 0.75f) << "controller 7 is free now";

    // A bad file changes nothing and says so.
    const size_t messages = dialogs.messages().size();
    // Only 128 lines instead of 129, so the load is refused and the map stays as it was.
    writeFile (dir / "bad.ecs", ecsText ({}, 128));
    dialogs.answerText ((dir / "bad.ecs").string());
    rig->loadEcsFile();
    EXPECT_EQ (dialogs.messages().size(), messages + 1);
    EXPECT_EQ (dialogs.messages().back(), "Problem with ECS File");
    EXPECT_EQ (rig->storedControllerMap(), expected);

    // Cancelling either chooser does nothing.
    rig->loadEcsFile();
    rig->saveEcsFile();
    EXPECT_EQ (dialogs.messages().size(), messages + 1);
}

TEST (MidiControl, TheChannelDialogStoresOnlyChannelsAndTakesThemIntoUse)
{
    EngineRig rig;
    auto& dialogs = dialogsOf (rig);
    ASSERT_TRUE (rig.settings().writeNumber (names::kMidiChannel, 10));
    struct Case
    {
        const char* answer;
        int stored;
        bool refused;
    };
    // Stored values run from 1 to 16, with 0 for all channels. An empty answer keeps the old value
    // silently. Out-of-range or non-numeric answers keep it and show one message.
    for (const Case c : { Case { "", 10, false }, Case { "abc", 10, true }, Case { "17", 10, true }, Case { "-1", 10, true },
                          Case { "3", 3, false }, Case { "0", 0, false } })
    {
        dialogs.clearLog();
        dialogs.answerText (c.answer);
        const int before = rig.settings().readNumber (names::kMidiChannel);
        rig->askMidiInputChannel();
        ASSERT_FALSE (dialogs.shown().empty());
        EXPECT_EQ (dialogs.shown()[0].text, "MIDI Input Channel");
        EXPECT_EQ (dialogs.shown()[0].label, "Set MIDI Input Channel (0 for Omni)");
        // The dialog opens with the value stored before the call, so the initial text changes only
        // after an accepted case.
        EXPECT_EQ (dialogs.shown()[0].initial, std::to_string (before));
        EXPECT_EQ (rig.settings().readNumber (names::kMidiChannel), c.stored) << c.answer;
        // The engine's channel is the stored value minus one: 3 becomes index 2, and 0 becomes -1
        // for all channels.
        EXPECT_EQ (rig->midiChannel(), c.stored - 1) << c.answer << ": the engine uses it at once";
        EXPECT_EQ (dialogs.messages().size(), c.refused ? 1u : 0u) << c.answer;
    }
}

TEST (MidiControl, ResetEverythingIsCarriedOutByTheNextBlock)
{
    EngineRig rig;
    // Step 2 selects the Note trigger, so a held note keeps the lazy modulator running.
    rig.setStep (slot::lazyTrigger, 2); // "Note"
    rig.process (1);
    host::MidiEventList notes;
    notes.add (0, 0x90, 60, 100);
    rig.send (notes);
    rig.process (1);
    ASSERT_TRUE (rig->panProcessor().noteHeld (60));
    ASSERT_TRUE (rig->panProcessor().lazyModulator().isRunning());
    ASSERT_TRUE (rig.settings().writeNumber (names::kMidiChannel, 5));

    // resetEverything only marks the reset and sets the channel to -1 at once. Releasing notes,
    // restarting the modulator and rereading the stored channel (5, giving index 4) wait for the
    // next processed block.
    rig->resetEverything();
    EXPECT_TRUE (rig->panProcessor().noteHeld (60)) << "nothing changes before the audio thread's next block";
    EXPECT_EQ (rig->midiChannel(), -1);
    rig.process (1);
    EXPECT_FALSE (rig->panProcessor().noteHeld (60));
    EXPECT_FALSE (rig->panProcessor().lazyModulator().isRunning()) << "restarted for the Note trigger: waits for a note";
    EXPECT_EQ (rig->midiChannel(), 4);
    // Volume is back at its default of 0.75 after the reset.
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 0.75f);
}

TEST (MidiControl, TypedValuesThatAreNoNumberAreRefused)
{
    EngineRig rig;
    auto& dialogs = dialogsOf (rig);
    dialogs.clearLog(); // what the engine said when it started (no library)
    dialogs.answerText ("abc");
    rig->askParameterValue (slot::volume);
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 0.75f);
    ASSERT_EQ (dialogs.messages().size(), 1u);
    // The refusal message quotes the typed text and gives the parameter's range in its display
    // units.
    EXPECT_EQ (dialogs.messages()[0], "\"abc\" is not a number.\nVolume: -30 to 10 dB");
    dialogs.answerText ("-6 dB");
    rig->askParameterValue (slot::volume);
    // "-6 dB" is parsed together with its unit and gives 0.6 on Volume's 0..1 scale.
    EXPECT_FLOAT_EQ (rig->getParameter (slot::volume), 0.6f);
    // Answering with the switch's own current text is accepted without a message and leaves Bypass
    // at 0.
    dialogs.answerText ("Off"); // the switch's own text left as it was
    rig->askParameterValue (slot::bypass);
    EXPECT_EQ (dialogs.messages().size(), 1u);
    EXPECT_EQ (rig->getParameter (slot::bypass), 0.0f);
}
