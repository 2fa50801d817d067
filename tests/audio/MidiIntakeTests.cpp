// MIDI intake on APlugin itself: sample-accurate servicing, the trigger
// events of the lazy modulator, the pool's limit, the channel filter, the
// controller map with learn and capture, and bank select.

#include "Rigs.h"

#include "core/settings/SettingsNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace audiotest;
namespace slot = kelvor::slot;

namespace
{
constexpr int kTriggerNote = 2, kTriggerModWheel = 3, kTriggerPitchBend = 4;
// Two continuous audio parameters the controllers drive.
constexpr int kDrivenSlot = slot::volume, kOtherDrivenSlot = slot::dopplerAmount;

/// Running state of the modulator after each of `samples` one-sample blocks.
std::vector<bool> runningTrace (EngineRig& rig, int samples)
{
    std::vector<bool> running;
    for (int i = 0; i < samples; ++i)
    {
        rig.process (1);
        running.push_back (rig->lazyModulator().isRunning());
    }
    return running;
}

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

TEST (MidiIntake, NotesStartAndStopTheModulatorAtTheirSamplePositions)
{
    EngineRig rig;
    rig.setStep (slot::lazyTrigger, kTriggerNote);
    rig.process (16);
    ASSERT_FALSE (rig->lazyModulator().isRunning()); // parked until a note

    host::MidiEventList list;
    list.add (0, 0x90, 60, 100);
    list.add (100, 0x80, 60, 0); // due at sample 99
    rig.send (list);
    auto running = runningTrace (rig, 120);
    for (int s = 0; s < 120; ++s)
        ASSERT_EQ (running[(size_t) s], s < 99) << "sample " << s;

    // Two overlapping notes: releasing the first keeps it running.
    list.clear();
    list.add (0, 0x90, 60, 100);
    list.add (10, 0x90, 64, 100);
    list.add (50, 0x80, 60, 0);
    list.add (80, 0x90, 64, 0); // note on with velocity 0 is a note off
    rig.send (list);
    running = runningTrace (rig, 100);
    for (int s = 0; s < 100; ++s)
        ASSERT_EQ (running[(size_t) s], s < 79) << "sample " << s;
    EXPECT_EQ (rig->queuedMidiEvents(), 0);
}

TEST (MidiIntake, ModWheelZeroStopsAndAnyOtherValueStartsFromTheStartPhase)
{
    EngineRig rig;
    rig.setStep (slot::lazyTrigger, kTriggerModWheel);
    rig.set (slot::lazyModeOn, 1.0f); // "L > R": start phase 0.75
    rig.process (64);
    ASSERT_FALSE (rig->lazyModulator().isRunning());

    sendOne (rig, 0, 0xB0, 1, 64);
    rig.process (1);
    ASSERT_TRUE (rig->lazyModulator().isRunning());
    EXPECT_NEAR (rig->lazyModulator().phase(), 0.75f, 1e-4f);
    rig.process (4000);
    const float moved = rig->lazyModulator().phase();
    EXPECT_GT (moved, 0.76f);

    sendOne (rig, 0, 0xB0, 1, 100); // already running: no restart
    rig.process (1);
    EXPECT_GT (rig->lazyModulator().phase(), moved);

    sendOne (rig, 0, 0xB0, 1, 0);
    rig.process (1);
    EXPECT_FALSE (rig->lazyModulator().isRunning());
    const float frozen = rig->lazyModulator().phase();
    rig.process (1000);
    EXPECT_EQ (rig->lazyModulator().phase(), frozen);

    sendOne (rig, 0, 0xB0, 1, 64);
    rig.process (1);
    EXPECT_TRUE (rig->lazyModulator().isRunning());
    EXPECT_NEAR (rig->lazyModulator().phase(), 0.75f, 1e-4f);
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
        EXPECT_EQ (rig->lazyModulator().isRunning(), s.running) << "bend MSB " << s.msb;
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
            EXPECT_EQ (rig->noteHeld (60 + channel), heard) << "stored " << c.stored << ", channel index " << channel;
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

TEST (MidiIntake, EveryBankSelectLsbRequestsItsFolderAtThe16384SampleMark)
{
    EngineRig rig;
    rig.process (64); // past the mark at sample 0
    sendOne (rig, 0, 0xB0, 0, 3);
    sendOne (rig, 1, 0xB0, 32, 3); // the usual pair, same value
    rig.process (64);
    EXPECT_TRUE (rig->bankChangePending());
    EXPECT_EQ (rig->bankChangeFolder(), 3);
    sendOne (rig, 0, 0xB0, 32, 3); // repeated: requested again
    rig.process (16384 - 128 - 1);
    EXPECT_TRUE (rig->bankChangePending());
    rig.process (2); // sample 16384 hands it to the library
    EXPECT_FALSE (rig->bankChangePending());

    ASSERT_TRUE (rig.settings().writeFlag (kelvor::settings::kMidiBank, false));
    sendOne (rig, 0, 0xB0, 32, 5);
    rig.process (1);
    EXPECT_FALSE (rig->bankChangePending());
}

TEST (MidiIntake, NegativeOffsetsAreDueAtOnceAndTheLegacyProcessServicesTheQueueInSilence)
{
    EngineRig rig;
    sendOne (rig, -5, 0x90, 61, 90); // a faulty host's offset: due at the first sample
    sendOne (rig, 2, 0x90, 62, 90);  // due at sample 1
    float in[4] = { 0.5f, 0.5f, 0.5f, 0.5f }, outL[4] = { 1, 1, 1, 1 }, outR[4] = { 1, 1, 1, 1 };
    float* ins[2] = { in, in };
    float* outs[2] = { outL, outR };
    rig->process (ins, outs, 1);
    EXPECT_TRUE (rig->noteHeld (61));
    EXPECT_FALSE (rig->noteHeld (62));
    rig->process (ins, outs, 4);
    EXPECT_TRUE (rig->noteHeld (62));
    EXPECT_EQ (rig->queuedMidiEvents(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (outL[i] + outR[i], 0.0f);
}
