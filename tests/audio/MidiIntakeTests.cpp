// MIDI intake on APlugin itself: sample-accurate servicing, the trigger
// events of the lazy modulator, the pool's limit, the channel filter, the
// controller map with learn and capture, and bank select.

#include "Rigs.h"

#include "core/settings/SettingsNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

using namespace audiotest;
namespace slot = kelvor::slot;

namespace
{
constexpr int kTriggerNote = 2, kTriggerModWheel = 3, kTriggerPitchBend = 4;
// Two continuous audio parameters the controllers drive.
constexpr int kDrivenSlot = slot::volume, kOtherDrivenSlot = slot::dopplerAmount;

void sendOne (EngineRig& rig, int delta, int status, int data1, int data2)
{
    host::MidiEventList list;
    list.add (delta, (unsigned char) status, (unsigned char) data1, (unsigned char) data2);
    rig.send (list);
}

void captureOff (EngineRig& rig)
{
    ASSERT_TRUE (rig.settings().writeFlag (kelvor::settings::kMidiCapture, false));
}
} // namespace

TEST (MidiEventPool, EventsAreDueAtTheirOffsetAndThoseBeyondTheBlockAtItsLastSample)
{
    // Offsets and the sample of the block at which each event is handed on; a
    // negative offset (a faulty host's) is due at once.
    struct Case
    {
        int delta;
        int dueAt;
    };
    constexpr int kBlock = 64;
    const Case cases[] = { { -5, 0 }, { 0, 0 }, { 1, 0 }, { 2, 1 }, { 63, 62 }, { 64, 63 }, { 65, 63 }, { 5000, 63 }, { INT32_MAX, 63 } };

    kelvor::MidiEventPool pool;
    host::MidiEventList list;
    for (size_t i = 0; i < std::size (cases); ++i)
        list.add (cases[i].delta, 0x90, (unsigned char) i, 100);
    pool.add (list.events());
    ASSERT_EQ (pool.queued(), (int) std::size (cases));

    std::vector<int> dueAt (std::size (cases), -1);
    pool.limitToBlock (kBlock);
    for (int sample = 0; sample < kBlock; ++sample)
        pool.serviceSample ([&] (const vst2::VstMidiEvent& e) { dueAt[(size_t) e.midiData[1]] = sample; });
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (dueAt[i], cases[i].dueAt) << "deltaFrames " << cases[i].delta;
    EXPECT_EQ (pool.queued(), 0);
}

TEST (MidiEventPool, ANewEventTakesTheLowestFreeRecordAndEventsDueTogetherKeepRecordOrder)
{
    // Events due at the same sample are handed on in record order, and a new
    // event takes the lowest free record: here the one the first event left.
    kelvor::MidiEventPool pool;
    host::MidiEventList first;
    first.add (1, 0x90, 1, 100);  // record 1, due at sample 0
    first.add (10, 0x90, 2, 100); // record 2, due at sample 9
    first.add (10, 0x90, 3, 100); // record 3, due at sample 9
    pool.add (first.events());
    pool.limitToBlock (64);

    std::vector<std::pair<int, int>> handed; // (sample, note)
    int sample = 0;
    const auto service = [&] { pool.serviceSample ([&] (const vst2::VstMidiEvent& e) { handed.emplace_back (sample, e.midiData[1]); }); };
    for (; sample < 5; ++sample)
        service();
    ASSERT_EQ (handed, (std::vector<std::pair<int, int>> { { 0, 1 } }));

    host::MidiEventList later;
    later.add (5, 0x90, 4, 100); // five servicing calls on: due at sample 9, in record 1
    later.add (6, 0x90, 5, 100); // record 4, due at sample 10
    pool.add (later.events());
    EXPECT_EQ (pool.queued(), 4);
    for (; sample < 64; ++sample)
        service();
    EXPECT_EQ (handed, (std::vector<std::pair<int, int>> { { 0, 1 }, { 9, 4 }, { 9, 2 }, { 9, 3 }, { 10, 5 } }));
    EXPECT_EQ (pool.queued(), 0);
}

TEST (MidiIntake, EventsFarBeyondTheirBlockNeverStarveThePool)
{
    // 250 events with huge offsets used to hold every record for hours of
    // audio; now they are serviced within their block and later events fit.
    EngineRig rig;
    captureOff (rig);
    rig->latchToMidi (kDrivenSlot);
    host::MidiEventList list;
    for (int i = 0; i < 250; ++i)
        list.add (1 << 30, 0xB0, 7, 10);
    rig.send (list);
    EXPECT_EQ (rig->queuedMidiEvents(), 250);
    rig.process (256);
    EXPECT_EQ (rig->queuedMidiEvents(), 0);
    EXPECT_FLOAT_EQ (rig->getParameter (kDrivenSlot), 10.0f / 127.0f);

    sendOne (rig, 3, 0xB0, 7, 127);
    rig.process (256);
    EXPECT_FLOAT_EQ (rig->getParameter (kDrivenSlot), 1.0f);
}

TEST (MidiIntake, NotesStartAndStopTheModulator)
{
    EngineRig rig;
    rig.setStep (slot::lazyTrigger, kTriggerNote);
    rig.set (slot::lazyModeOn, 1.0f);
    rig.process (16);
    ASSERT_FALSE (rig->panProcessor().lazyModulator().isRunning()); // parked until a note

    // A note on and its note off in one block: the modulator ran in between.
    const float parked = rig->panProcessor().lazyModulator().phase();
    host::MidiEventList list;
    list.add (0, 0x90, 60, 100);
    list.add (100, 0x80, 60, 0);
    rig.send (list);
    rig.process (120);
    EXPECT_FALSE (rig->panProcessor().lazyModulator().isRunning());
    EXPECT_NE (rig->panProcessor().lazyModulator().phase(), parked);

    // Two overlapping notes: releasing the first keeps it running.
    list.clear();
    list.add (0, 0x90, 60, 100);
    list.add (10, 0x90, 64, 100);
    list.add (50, 0x80, 60, 0);
    rig.send (list);
    rig.process (64);
    EXPECT_TRUE (rig->panProcessor().lazyModulator().isRunning());
    sendOne (rig, 0, 0x90, 64, 0); // note on with velocity 0 is a note off
    rig.process (1);
    EXPECT_FALSE (rig->panProcessor().lazyModulator().isRunning());
    EXPECT_EQ (rig->queuedMidiEvents(), 0);
}

TEST (MidiIntake, ModWheelZeroStopsAndAnyOtherValueStartsFromTheStartPhase)
{
    EngineRig rig;
    rig.setStep (slot::lazyTrigger, kTriggerModWheel);
    rig.set (slot::lazyModeOn, 1.0f); // "L > R": start phase 0.75
    rig.process (64);
    ASSERT_FALSE (rig->panProcessor().lazyModulator().isRunning());

    sendOne (rig, 0, 0xB0, 1, 64);
    rig.process (1);
    ASSERT_TRUE (rig->panProcessor().lazyModulator().isRunning());
    EXPECT_NEAR (rig->panProcessor().lazyModulator().phase(), 0.75f, 1e-4f);
    rig.process (4000);
    const float moved = rig->panProcessor().lazyModulator().phase();
    EXPECT_GT (moved, 0.76f);

    sendOne (rig, 0, 0xB0, 1, 100); // already running: no restart
    rig.process (1);
    EXPECT_GT (rig->panProcessor().lazyModulator().phase(), moved);

    sendOne (rig, 0, 0xB0, 1, 0);
    rig.process (1);
    EXPECT_FALSE (rig->panProcessor().lazyModulator().isRunning());
    const float frozen = rig->panProcessor().lazyModulator().phase();
    rig.process (1000);
    EXPECT_EQ (rig->panProcessor().lazyModulator().phase(), frozen);

    sendOne (rig, 0, 0xB0, 1, 64);
    rig.process (1);
    EXPECT_TRUE (rig->panProcessor().lazyModulator().isRunning());
    EXPECT_NEAR (rig->panProcessor().lazyModulator().phase(), 0.75f, 1e-4f);
}

TEST (MidiIntake, PitchBendAtTheCentreStopsAndAnyOtherBendStarts)
{
    EngineRig rig;
    rig.setStep (slot::lazyTrigger, kTriggerPitchBend);
    rig.process (64);
    struct Step
    {
        int msb;
        bool running;
    };
    for (const Step s : { Step { 64, false }, Step { 80, true }, Step { 100, true }, Step { 64, false }, Step { 0, true } })
    {
        sendOne (rig, 0, 0xE0, 0, s.msb);
        rig.process (1);
        EXPECT_EQ (rig->panProcessor().lazyModulator().isRunning(), s.running) << "bend MSB " << s.msb;
    }
}

TEST (MidiIntake, ThreeHundredEventsInABlockQueueTheFirst250AndServiceThemAll)
{
    EngineRig rig;
    captureOff (rig);
    rig->latchToMidi (kDrivenSlot); // the first controller 7 binds it
    host::MidiEventList list;
    for (int i = 0; i < 300; ++i)
        list.add (0, 0xB0, 7, i == 249 ? 77 : (i < 250 ? 10 : 100));
    rig.send (list);
    EXPECT_EQ (rig->queuedMidiEvents(), 250);
    rig.process (1);
    EXPECT_EQ (rig->queuedMidiEvents(), 0);
    EXPECT_FLOAT_EQ (rig->getParameter (kDrivenSlot), 77.0f / 127.0f); // the last queued one, none of the dropped

    // A later block has the whole pool again.
    list.clear();
    list.add (0, 0xB0, 7, 127);
    rig.send (list);
    rig.process (1);
    EXPECT_FLOAT_EQ (rig->getParameter (kDrivenSlot), 1.0f);
}

TEST (MidiIntake, ChannelFilterPassesOnlyItsChannel)
{
    struct Case
    {
        int stored; // "Midi Channel": 1..16 one channel, 0 all
        std::vector<int> heard;
    };
    for (const Case& c : { Case { 3, { 2 } }, Case { 16, { 15 } }, Case { 0, { 0, 1, 2, 3, 15 } } })
    {
        EngineRig rig;
        ASSERT_TRUE (rig.settings().writeNumber (kelvor::settings::kMidiChannel, c.stored));
        rig->setProgram (0); // reads the channel again
        host::MidiEventList list;
        for (int channel : { 0, 1, 2, 3, 15 })
            list.add (0, (unsigned char) (0x90 | channel), (unsigned char) (60 + channel), 100);
        rig.send (list);
        rig.process (1);
        for (int channel : { 0, 1, 2, 3, 15 })
        {
            const bool heard = std::find (c.heard.begin(), c.heard.end(), channel) != c.heard.end();
            EXPECT_EQ (rig->panProcessor().noteHeld (60 + channel), heard) << "stored " << c.stored << ", channel index " << channel;
        }
        EXPECT_EQ (rig->queuedMidiEvents(), 0); // the others are consumed too
    }
}

TEST (MidiIntake, LearnedControllersAndPitchBendDriveTheirParameters)
{
    EngineRig rig;
    captureOff (rig);
    rig->latchToMidi (kDrivenSlot);
    sendOne (rig, 0, 0xB0, 121, 5); // reset-all-controllers neither learns nor drives
    rig.process (1);
    sendOne (rig, 0, 0xB0, 7, 127); // learns controller 7 and applies it: 127 gives exactly 1
    rig.process (1);
    EXPECT_EQ (rig->getParameter (kDrivenSlot), 1.0f);
    rig->latchToMidi (kOtherDrivenSlot);
    sendOne (rig, 0, 0xE0, 0, 64); // pitch bend: 14 bits, LSB first
    rig.process (1);

    struct Case
    {
        int status, data1, data2, slot;
        float value;
    };
    for (const Case c : { Case { 0xB0, 7, 0, kDrivenSlot, 0.0f }, Case { 0xB0, 7, 64, kDrivenSlot, 64 * 0.007874016f },
                          Case { 0xE0, 0, 64, kOtherDrivenSlot, 0.5f }, Case { 0xE0, 127, 127, kOtherDrivenSlot, 0.99993896f },
                          Case { 0xE0, 0, 0, kOtherDrivenSlot, 0.0f } })
    {
        sendOne (rig, 0, c.status, c.data1, c.data2);
        rig.process (1);
        EXPECT_FLOAT_EQ (rig->getParameter (c.slot), c.value) << std::hex << c.status << " " << c.data1 << " " << c.data2;
    }

    // The learned entries reach the settings store from the mirror's worker.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while ((rig.settings().readMapEntry (7) != kDrivenSlot || rig.settings().readMapEntry (128) != kOtherDrivenSlot)
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (rig.settings().readMapEntry (7), kDrivenSlot);
    EXPECT_EQ (rig.settings().readMapEntry (128), kOtherDrivenSlot);
    EXPECT_EQ (rig.settings().readMapEntry (121), 0);
}

TEST (MidiIntake, CaptureWaitsUntilTheControllerReachesThePickupReference)
{
    EngineRig rig; // capture is on by default
    rig.set (kDrivenSlot, 0.3f);
    rig->setProgram (0); // pickup reference 0.3
    rig->latchToMidi (kDrivenSlot);
    struct Step
    {
        int value;
        float expect;
    };
    // 102/127 ≈ 0.803 is far from 0.3 (also the learning message itself);
    // 32/127 ≈ 0.252 and 45/127 ≈ 0.354 jump over the window around 0.3;
    // 38/127 ≈ 0.2992 is within 0.01 and picks it up; from then on it follows.
    for (const Step s : { Step { 102, 0.3f }, Step { 90, 0.3f }, Step { 32, 0.3f }, Step { 45, 0.3f }, Step { 32, 0.3f },
                          Step { 38, 38 / 127.0f }, Step { 102, 102 / 127.0f } })
    {
        sendOne (rig, 0, 0xB0, 7, s.value);
        rig.process (1);
        EXPECT_NEAR (rig->getParameter (kDrivenSlot), s.expect, 1e-6f) << "value " << s.value;
    }
}

TEST (MidiIntake, BankSelectLsbRequestsItsFolderAtTheMarkOnlyWhenItsValueChanges)
{
    EngineRig rig;
    rig.process (64); // past the mark at sample 0
    sendOne (rig, 0, 0xB0, 0, 3);
    sendOne (rig, 1, 0xB0, 32, 3); // the usual pair, same value
    rig.process (64);
    EXPECT_TRUE (rig->bankChangePending());
    EXPECT_EQ (rig->bankChangeFolder(), 3);
    rig.process (16384 - 128 - 1);
    EXPECT_TRUE (rig->bankChangePending());
    rig.process (2); // sample 16384 hands it to the library
    EXPECT_FALSE (rig->bankChangePending());

    // A host's controller chase sends the same value again, also after other
    // controllers: no request. Another value asks for its folder.
    struct Step
    {
        int controller, value;
        bool requests;
    };
    for (const Step s : { Step { 32, 3, false }, Step { 7, 90, false }, Step { 32, 3, false }, Step { 32, 4, true },
                          Step { 32, 3, true } })
    {
        sendOne (rig, 0, 0xB0, (unsigned char) s.controller, (unsigned char) s.value);
        rig.process (1);
        EXPECT_EQ (rig->bankChangePending(), s.requests) << "controller " << s.controller << " value " << s.value;
        if (s.requests)
        {
            EXPECT_EQ (rig->bankChangeFolder(), s.value);
        }
        rig.process (16384); // the mark takes what is pending
        ASSERT_FALSE (rig->bankChangePending());
    }

    ASSERT_TRUE (rig.settings().writeFlag (kelvor::settings::kMidiBank, false));
    sendOne (rig, 0, 0xB0, 32, 5);
    rig.process (1);
    EXPECT_FALSE (rig->bankChangePending());
}

TEST (MidiIntake, TheLegacyProcessServicesTheQueueInSilence)
{
    EngineRig rig;
    sendOne (rig, -5, 0x90, 61, 90);
    sendOne (rig, 3, 0x90, 62, 90);
    float in[4] = { 0.5f, 0.5f, 0.5f, 0.5f }, outL[4] = { 1, 1, 1, 1 }, outR[4] = { 1, 1, 1, 1 };
    float* ins[2] = { in, in };
    float* outs[2] = { outL, outR };
    rig->process (ins, outs, 4);
    EXPECT_TRUE (rig->panProcessor().noteHeld (61));
    EXPECT_TRUE (rig->panProcessor().noteHeld (62));
    EXPECT_EQ (rig->queuedMidiEvents(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (outL[i] + outR[i], 0.0f);
}
