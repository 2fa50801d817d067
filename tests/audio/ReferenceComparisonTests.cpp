// The block-wise audio path against the plain per-sample reference
// (ReferenceEngine): randomised sessions drive both the same way — parameter
// automation, spring starts and MIDI learn between blocks, MIDI notes,
// controllers and pitch bend inside blocks, block sizes from 1 to 4096,
// sample rates from 22.05 to 192 kHz, transport starts and stops, tempo
// changes, program switches and chunks, the editor opened and closed — and
// every output sample, the pan position, the pan slider's display value and
// every hand-over to the editor must agree. The two compute the same float operations in the same order,
// so they agree bit for bit; the tolerance asked of the output is 1e-6.

#include "ReferenceEngine.h"
#include "Rigs.h"

#include "core/engine/DopplerDelay.h"
#include "core/settings/SettingsNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

using namespace audiotest;
namespace slot = kelvor::slot;

namespace
{
using Call = ReferenceEngine::EditorCall;

/// Records what the engine hands its editor while a block is processed.
class RecordingEditor final : public kelvor::EditorLink
{
public:
    bool recording = false;
    bool open = true;
    std::vector<Call> calls;

    bool isOpen() const noexcept override { return open; }
    void setParameter (int index, float value) noexcept override { add ({ Call::parameter, index, { value, 0, 0, 0 } }); }
    void refreshControls() noexcept override { add ({ Call::refresh, 0, {} }); }
    void setEditedControl (int) noexcept override {}
    void setMeterLevels (float a, float b, float c, float d) noexcept override { add ({ Call::meters, 0, { a, b, c, d } }); }
    bool onWheel (float) noexcept override { return false; }

private:
    void add (const Call& c)
    {
        if (recording)
            calls.push_back (c);
    }
};

/// The host product whose host class exchanges state chunks.
constexpr const char* kChunkHost = "QX-MERIDO";

constexpr float kRates[] = { 22050.0f, 32000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f };
/// Controllers a session sends: trigger controllers, bank select, a
/// channel-mode message and some that MIDI learn may bind.
constexpr unsigned char kControllers[] = { 1, 2, 4, 7, 11, 16, 21, 32, 74, 84, 90, 120 };
/// Slots that MIDI learn binds: audio parameters and one without function.
constexpr int kLearnable[] = { slot::volume, slot::disruptAmount, slot::lazyPhase, slot::dopplerAmount, slot::lazyModeOn, 50 };

struct Totals
{
    size_t samples = 0, differing = 0;
    double worst = 0.0;
};

class Session
{
public:
    explicit Session (uint32_t seed) : random (seed), rig ({}, kChunkHost)
    {
        rig->attachEditor (&editor, nullptr);
        rig->setEditorReady (true);
        const bool capture = coin (0.5);
        rig.settings().writeFlag (kelvor::settings::kMidiCapture, capture);
        model.setCapture (capture);
        rig.timeInfo.tempo = 120.0;
        rig.timeInfo.flags = vst2::kVstTempoValid;
    }

    void run (int blocks, Totals& totals)
    {
        for (int b = 0; b < blocks && ! ::testing::Test::HasFatalFailure(); ++b)
        {
            betweenBlocks();
            block (b, totals);
        }
    }

private:
    double uniform (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (random); }
    int integer (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); }
    bool coin (double p) { return uniform (0.0, 1.0) < p; }

    void set (int index, float value)
    {
        rig.set (index, value);
        model.setParameter (index, value);
    }
    void setStep (int index, int step) { set (index, stepValue (index, step)); }

    /// A value for a slot the way automation or a user would set it.
    void automate (int index)
    {
        switch (index)
        {
            case slot::bypass: set (index, coin (0.15) ? 1.0f : 0.0f); break;
            case slot::disruptLeft:
            case slot::disruptRight: set (index, coin (0.5) ? (index == slot::disruptLeft ? 0.0f : 1.0f) : (float) uniform (0, 1)); break;
            case slot::quantization: setStep (index, coin (0.5) ? 0 : integer (1, 12)); break;
            case slot::springTime: setStep (index, integer (0, 17)); break;
            case slot::restPosition: setStep (index, integer (0, 2)); break;
            case slot::lazyModeOn:
            case slot::lazyConstantTime:
            case slot::lazyTempoSync:
            case slot::dopplerOn: set (index, coin (0.5) ? 1.0f : 0.0f); break;
            case slot::lazyMode: setStep (index, integer (0, 11)); break;
            case slot::lazyTrigger: setStep (index, coin (0.5) ? integer (0, 4) : integer (5, 20)); break;
            default:
                // Mostly inside 0..1; now and then outside it or not a number,
                // which the parameter model limits, or too small for a normal float.
                if (coin (0.05))
                    set (index, coin (0.5) ? std::nanf ("") : (float) uniform (-0.5, 1.5));
                else
                    set (index, coin (0.02) ? 1e-40f : (float) uniform (0, 1));
                break;
        }
    }

    void betweenBlocks()
    {
        if (coin (0.3))
            for (int n = integer (1, 4); n > 0; --n)
                automate (integer (1, kelvor::slot::lastAudio));
        if (coin (0.03))
        {
            const float rate = kRates[integer (0, (int) std::size (kRates) - 1)];
            rig->setSampleRate (rate);
            model.setSampleRate (rate);
        }
        if (coin (0.06))
            rig.timeInfo.flags ^= vst2::kVstTransportPlaying;
        if (coin (0.03))
            rig.timeInfo.tempo = uniform (40.0, 240.0);
        if (coin (0.02))
            rig.answersTime = ! rig.answersTime;
        if (coin (0.03))
            model.editorOpen = editor.open = ! editor.open; // the user opens or closes the editor
        if (coin (0.04))
        {
            rig->startSpring(); // the editor lets go of the pan
            model.startSpring();
        }
        if (coin (0.02))
        {
            const int target = kLearnable[integer (0, (int) std::size (kLearnable) - 1)];
            rig->latchToMidi (target);
            model.latchToMidi (target);
        }
        if (coin (0.01))
        {
            rig->setProgram (0);
            model.setProgram();
        }
        if (coin (0.01))
            loadChunk();
    }

    void loadChunk()
    {
        kelvor::ProgramRecord record = rig->programSnapshot();
        for (int i = 1; i <= kelvor::slot::lastAudio; ++i)
            if (coin (0.5))
                record.values[(size_t) i] = coin (0.05) ? (float) uniform (-0.5, 1.5) : (float) uniform (0, 1);
        std::strcpy (record.name, "Chunk");
        EXPECT_EQ (rig->setChunk (&record, (vst2::VstInt32) sizeof record, false), 1);
        model.setChunk (record);
    }

    int blockSize()
    {
        if (coin (0.1))
            return integer (1, 16);
        // Log-uniform from 1 to 4096.
        return std::max (1, std::min (4096, (int) std::exp2 (uniform (0.0, 12.0))));
    }

    void midi (int frames)
    {
        host::MidiEventList list;
        const int events = coin (0.4) ? integer (1, 8) : 0;
        for (int e = 0; e < events; ++e)
        {
            const int delta = coin (0.1) ? integer (frames, frames + 300) : integer (0, frames);
            const int channel = integer (0, 15);
            // Notes on a small range, so that held notes overlap and get released.
            const auto note = [&] { return (unsigned char) integer (60, 67); };
            const auto data = [&] { return (unsigned char) integer (0, 127); };
            unsigned char status = 0, data1 = 0, data2 = 0;
            switch (integer (0, 4))
            {
                case 0: status = 0x90, data1 = note(), data2 = coin (0.1) ? 0 : data(); break;
                case 1: status = 0x80, data1 = note(), data2 = data(); break;
                case 2: status = 0xE0, data1 = data(), data2 = coin (0.2) ? 64 : data(); break;
                case 3: status = 0xC0, data1 = data(); break;
                default:
                    status = 0xB0, data1 = kControllers[integer (0, (int) std::size (kControllers) - 1)], data2 = coin (0.2) ? 0 : data();
                    break;
            }
            status = (unsigned char) (status | channel);
            list.add (delta, status, data1, data2);
            model.addMidi (delta, status, data1, data2);
        }
        rig.send (list);
    }

    void block (int index, Totals& totals)
    {
        const int frames = blockSize();
        midi (frames);

        // Noise with a level that moves between silence and beyond the clip,
        // now and then a sample that is not a number or a denormal one.
        std::vector<float> inL ((size_t) frames), inR ((size_t) frames), outL ((size_t) frames), outR ((size_t) frames);
        const float level = coin (0.1) ? 0.0f : (float) uniform (0.0, 1.5);
        for (int i = 0; i < frames; ++i)
        {
            inL[(size_t) i] = level * (float) uniform (-1, 1);
            inR[(size_t) i] = level * (float) uniform (-1, 1);
        }
        if (coin (0.02))
            inL[(size_t) integer (0, frames - 1)] = std::nanf ("");
        if (coin (0.02))
            inR[(size_t) integer (0, frames - 1)] = 1e-40f; // a denormal input

        editor.calls.clear();
        editor.recording = true;
        float* ins[2] = { inL.data(), inR.data() };
        float* outs[2] = { outL.data(), outR.data() };
        rig.fx().processReplacing (ins, outs, frames);
        editor.recording = false;

        std::vector<float> refL ((size_t) frames), refR ((size_t) frames);
        model.editorCalls.clear();
        model.process (inL.data(), inR.data(), refL.data(), refR.data(), frames, rig.answersTime ? &rig.timeInfo : nullptr);

        for (int i = 0; i < frames; ++i)
            for (const auto& [got, want] : { std::pair { outL[(size_t) i], refL[(size_t) i] }, std::pair { outR[(size_t) i], refR[(size_t) i] } })
            {
                ++totals.samples;
                if (std::memcmp (&got, &want, sizeof got) == 0)
                    continue;
                ++totals.differing;
                totals.worst = std::max (totals.worst, (double) std::fabs (got - want));
                ASSERT_NEAR (got, want, 1e-6f) << "block " << index << " (" << frames << " samples), sample " << i;
            }
        ASSERT_EQ (rig->getParameter (slot::disruptAmount), model.parameter (slot::disruptAmount)) << "block " << index;
        ASSERT_EQ (rig->programValue (slot::disruptAmount), model.programValue (slot::disruptAmount)) << "block " << index;
        ASSERT_EQ (rig->quantizedPan(), model.quantizedPan()) << "block " << index;
        // Bit for bit (a NaN input leaves a NaN meter in both).
        ASSERT_EQ (std::memcmp (rig->panProcessor().meterLevels().data(), model.meters().data(), sizeof (float) * 4), 0) << "block " << index;
        ASSERT_EQ (rig->panProcessor().lazyModulator().isRunning(), model.modulatorRunning()) << "block " << index;
        ASSERT_EQ (rig->panProcessor().lazyModulator().phase(), model.modulatorPhase()) << "block " << index;
        ASSERT_EQ (editor.calls.size(), model.editorCalls.size()) << "block " << index;
        for (size_t c = 0; c < editor.calls.size(); ++c)
            ASSERT_TRUE (editor.calls[c] == model.editorCalls[c]) << "block " << index << ", editor call " << c << " kind " << editor.calls[c].kind << "/" << model.editorCalls[c].kind << " index " << editor.calls[c].index << "/" << model.editorCalls[c].index << " value " << editor.calls[c].values[0] << "/" << model.editorCalls[c].values[0];
    }

    std::mt19937 random;
    EngineRig rig;
    RecordingEditor editor;
    ReferenceEngine model;
};
} // namespace

TEST (BlockPath, EveryOutputSampleMatchesThePerSampleReference)
{
    Totals totals;
    for (uint32_t seed = 1; seed <= 12 && ! HasFatalFailure(); ++seed)
    {
        SCOPED_TRACE ("session " + std::to_string (seed));
        Session (seed).run (400, totals);
    }
    std::printf ("%zu output samples compared, %zu not bit-identical, largest difference %g\n", totals.samples, totals.differing, totals.worst);
    EXPECT_GT (totals.samples, 1000000u);
    // The block path computes the same operations in the same order.
    EXPECT_EQ (totals.differing, 0u);
}

TEST (BlockPath, DopplerLineMatchesThePerSampleLineInEveryCase)
{
    // The block-wise line reads ahead-written pieces, with a lean read for
    // long delays and a counted one near the three-pair minimum; the
    // per-sample line is the oracle. Each stretch of delays, fed in calls of
    // 1 to 40 samples (with a delay per sample or one for the call), takes
    // one of those routes; the long stretch makes the ring wrap, and a new
    // sample rate restarts the time axis in the middle.
    struct Stretch
    {
        const char* name;
        int samples;
        float (*delayAt) (int k);
    };
    const Stretch stretches[] = {
        { "filling at a constant delay", 3000, [] (int) { return 1234.5f; } },
        { "a slow sweep", 6000, [] (int k) { return 800.0f + 700.0f * std::sin ((float) k * 0.002f); } },
        { "short delays about the three-pair minimum", 4000, [] (int k) { return 0.5f + (float) ((k * 7919) % 41) * 0.5f; } },
        { "a fast shrink, many pairs dropped per sample", 3000, [] (int k) { return std::max (3.0f, 60000.0f - 20.0f * (float) k); } },
        { "the longest delay, once round the ring", 300000, [] (int) { return 300000.0f; } },
        { "after a new sample rate", -5000, [] (int k) { return 20.0f + (float) (k % 300); } },
    };

    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.5f, 1.5f);
    std::uniform_int_distribution<int> callLength (1, 40);
    kelvor::DopplerDelay line;
    ReferenceEngine::DelayLine model;
    std::vector<float> inL, inR, delays, outL, outR;
    for (const Stretch& s : stretches)
    {
        SCOPED_TRACE (s.name);
        if (s.samples < 0)
        {
            line.initialize (96000.0f);
            model.initialize (96000.0f);
        }
        const int total = std::abs (s.samples);
        size_t differing = 0;
        for (int done = 0; done < total;)
        {
            const int n = std::min (callLength (random), total - done);
            inL.resize ((size_t) n), inR.resize ((size_t) n), delays.resize ((size_t) n), outL.resize ((size_t) n), outR.resize ((size_t) n);
            for (int k = 0; k < n; ++k)
            {
                inL[(size_t) k] = sample (random), inR[(size_t) k] = sample (random);
                delays[(size_t) k] = s.delayAt (done + k);
            }
            const bool oneDelay = (done / n) % 3 == 0;
            if (oneDelay)
                line.process (inL.data(), inR.data(), delays[0], outL.data(), outR.data(), n);
            else
                line.process (inL.data(), inR.data(), delays.data(), outL.data(), outR.data(), n);
            for (int k = 0; k < n; ++k)
            {
                const float d = oneDelay ? delays[0] : delays[(size_t) k];
                float l = 0.0f, r = 0.0f;
                model.setDelay (d, d);
                model.process (inL[(size_t) k], inR[(size_t) k], l, r);
                differing += std::memcmp (&l, &outL[(size_t) k], sizeof l) != 0 || std::memcmp (&r, &outR[(size_t) k], sizeof r) != 0;
            }
            done += n;
        }
        EXPECT_EQ (differing, 0u);
        EXPECT_EQ (line.queueLength(), model.channels[0].stamps.size());
    }
}
