// LazyModulator: shapes and start positions, parking, the start/stop state
// machine, free and tempo-synced rates, and the output smoothing.

#include "core/engine/LazyModulator.h"
#include "core/engine/LazyTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <iterator>
#include <vector>

using kelvor::LazyModulator;

namespace
{
constexpr int kFree = kelvor::trigger::free;
constexpr int kNote = kelvor::trigger::note;
constexpr float kSr = 44100.0f;
constexpr float kSpeedQuarter = 20.5f / 30.99f; // note value index 20, "1/4"

std::vector<float> run (LazyModulator& m, int mode, int samples)
{
    std::vector<float> out;
    out.reserve ((size_t) samples);
    for (int i = 0; i < samples; ++i)
        out.push_back (m.output (mode));
    return out;
}

struct ShapeStart
{
    int mode;
    float start;   // output where the shape begins (0 left, 1 right)
    int direction; // which way it moves from there
};

constexpr ShapeStart kShapeStarts[] = {
    { 0, 0.0f, +1 },  { 1, 1.0f, -1 },  { 2, 0.5f, -1 },  { 3, 0.0f, +1 },
    { 4, 0.5f, +1 },  { 5, 1.0f, -1 },  { 6, 0.5f, -1 },  { 7, 0.5f, +1 },
    { 8, 0.5f, -1 },  { 9, 0.5f, +1 },  { 10, 0.0f, +1 }, { 11, 1.0f, -1 },
};
} // namespace

TEST (LazyModulator, EveryShapeStartsWhereItsNameSaysAndParksThereUntilStarted)
{
    for (const ShapeStart& c : kShapeStarts)
    {
        SCOPED_TRACE (kelvor::kLazyModeNames[(size_t) c.mode]);
        LazyModulator m;
        m.setSmoothing (0.6f);
        m.setRate (0.5f, false, 120.0f, 1.0f);

        m.restart (c.mode, kFree);
        EXPECT_TRUE (m.isRunning());
        const std::vector<float> out = run (m, c.mode, 2000);
        EXPECT_NEAR (out.front(), c.start, 1e-4f);
        EXPECT_GT ((out.back() - out.front()) * (float) c.direction, 1e-3f);

        // Any other trigger parks the shape at its start, however far it ran.
        m.restart (c.mode, kNote);
        EXPECT_FALSE (m.isRunning());
        for (float v : run (m, c.mode, 1000))
            ASSERT_NEAR (v, c.start, 1e-6f);
        EXPECT_EQ (m.phase(), kelvor::kLazyStartPhase[(size_t) c.mode]);
    }
}

TEST (LazyModulator, PhaseOffsetMovesTheWholeShape)
{
    const struct { float offset; float expected; } cases[] = {
        { 0.0f, 0.0f }, { 0.25f, 0.5f }, { 0.5f, 1.0f }, { 0.75f, 0.5f }, { 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        LazyModulator m;
        m.restart (0, kNote); // "L > R" parked at its start
        m.setPhaseOffset (c.offset);
        EXPECT_NEAR (m.output (0), c.expected, 1e-4f) << "offset " << c.offset;
    }
}

TEST (LazyModulator, LeftToRightReachesTheRightLimitAfterHalfACycle)
{
    LazyModulator m;
    m.initialize (kSr);
    m.setRate (1.0f, false, 120.0f, 1.0f); // 13.75 Hz: 3207.3 samples per cycle
    m.restart (0, kFree);

    const std::vector<float> out = run (m, 0, 1604);
    EXPECT_LT (out.front(), 1e-4f);
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_GE (out[i], out[i - 1] - 1e-6f) << "sample " << i;
    EXPECT_GT (out[1602], 0.9999f);
    EXPECT_GT (out[1603], 0.9999f);
    EXPECT_LT (out[800], 0.6f); // a quarter cycle in: still around the centre
    EXPECT_GT (out[800], 0.4f);
}

TEST (LazyModulator, SawRampLastsTwoNoteValuesPlusOneSampleAndItsJumpIsSmoothed)
{
    // "R > L Saw", "1/4" at 120 BPM and 44100 Hz: one ramp of 2 quarter notes
    // (44100 samples) plus one sample.
    LazyModulator m;
    m.initialize (kSr);
    m.setSmoothing (0.6f);
    m.setRate (kSpeedQuarter, true, 120.0f, 1.0f);
    m.restart (11, kFree);

    std::vector<float> out;
    int wrap = -1;
    float lastPhase = 0.0f;
    for (int i = 0; i < 50000; ++i)
    {
        out.push_back (m.output (11));
        if (m.phase() < lastPhase && wrap < 0)
            wrap = i;
        lastPhase = m.phase();
    }
    ASSERT_GT (wrap, 0);
    // The phase sums a single-precision increment of about 2.3e-5: rounding
    // stretches the ramp slightly (about 20 samples here), well under 0.1 %.
    EXPECT_NEAR (wrap, 44101, 44);
    EXPECT_NEAR (out.front(), 1.0f, 1e-4f);   // first output after a start is not smoothed
    EXPECT_LT (out[(size_t) wrap - 1], 0.03f); // ramp ends at the left (plus the smoothing lag)

    // The jump back to the right is smoothed with 1 - 2^-9.6 (time constant
    // about 776 samples), not taken in one step.
    const float atWrap = out[(size_t) wrap - 1];
    EXPECT_LT (out[(size_t) wrap] - atWrap, 0.002f);
    EXPECT_NEAR (out[(size_t) wrap + 100] - atWrap, 0.12f, 0.02f);
    EXPECT_NEAR (out[(size_t) wrap + 776] - atWrap, 0.62f, 0.03f);
    EXPECT_GT (out[(size_t) wrap + 3000] - atWrap, 0.9f);
}

TEST (LazyModulator, StartStopAndTriggerValues)
{
    enum class Action { Value0, Value64, ValueMinus64, Start, Stop };
    const struct
    {
        bool running;
        Action action;
        bool runningAfter;
        bool atStartPhase; // else the phase stays where it was
    } cases[] = {
        { true, Action::Value0, false, false },
        { true, Action::Value64, true, false },
        { false, Action::Value0, false, false },
        { false, Action::Value64, true, true },
        { false, Action::ValueMinus64, true, true }, // pitch bend below centre
        { true, Action::Start, true, true },
        { false, Action::Start, true, true },
        { true, Action::Stop, false, false },
        { false, Action::Stop, false, false },
    };
    constexpr int mode = 2; // "C > L", starts at 0.25 cycles

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (i);
        LazyModulator m;
        m.setRate (1.0f, false, 120.0f, 1.0f);
        m.restart (mode, kFree);
        run (m, mode, 500);
        if (! c.running)
            m.stop();
        const float moved = m.phase();
        ASSERT_NE (moved, kelvor::kLazyStartPhase[mode]);

        switch (c.action)
        {
            case Action::Value0: m.triggerValue (0, mode); break;
            case Action::Value64: m.triggerValue (64, mode); break;
            case Action::ValueMinus64: m.triggerValue (-64, mode); break;
            case Action::Start: m.start (mode); break;
            case Action::Stop: m.stop(); break;
        }
        EXPECT_EQ (m.isRunning(), c.runningAfter);
        EXPECT_EQ (m.phase(), c.atStartPhase ? kelvor::kLazyStartPhase[mode] : moved);

        // A stopped modulator holds its phase through further outputs.
        const float before = m.phase();
        m.output (mode);
        EXPECT_EQ (m.phase() != before, c.runningAfter);
    }
}

TEST (LazyModulator, FirstOutputAfterAStartIsNotSmoothed)
{
    LazyModulator m;
    m.setSmoothing (0.6f);
    m.setRate (1.0f, false, 120.0f, 1.0f);
    m.restart (10, kFree); // "L > R Saw" from the left
    const float far = run (m, 10, 2000).back();
    ASSERT_GT (far, 0.3f);

    m.stop();
    m.triggerValue (127, 10); // starts again at the left
    EXPECT_LT (m.output (10), 1e-3f);
    // From the second output on the smoothing applies again: the ramp lags.
    for (int i = 0; i < 999; ++i)
        m.output (10);
    EXPECT_LT (m.output (10), 1000.0f * 13.75f / kSr);
}

TEST (LazyModulator, RateFreeInHertzOrSyncedToTheTempo)
{
    const struct
    {
        const char* what;
        float sampleRate;
        bool sync;
        float speed;
        float bpm;
        double cycleSamples; // samples per full cycle
    } cases[] = {
        { "free slowest", 44100.0f, false, 0.0f, 120.0f, 44100.0 / 0.013427734375 },
        { "free fastest", 44100.0f, false, 1.0f, 120.0f, 44100.0 / 13.75 },
        { "free, rate below 1000 means 44100", 500.0f, false, 0.5f, 120.0f, 44100.0 / 0.4296875 },
        { "free at 96 kHz", 96000.0f, false, 0.3f, 120.0f, 96000.0 / 0.107421875 },
        { "1/4 at 120", 44100.0f, true, kSpeedQuarter, 120.0f, 44101.0 },
        { "1/4 at 90 BPM, 48 kHz", 48000.0f, true, kSpeedQuarter, 90.0f, 64001.0 },
        // 0.5778 * 30.99 = 17.906: the rate uses "1/2" (the text shows "1/2T").
        { "just below the 1/2T boundary", 44100.0f, true, 0.5778f, 120.0f, 88201.0 },
        { "32/1", 44100.0f, true, 0.0f, 120.0f, 5644801.0 },
        { "16/1* is 18 whole notes", 44100.0f, true, 1.5f / 30.99f, 120.0f, 3175201.0 },
        { "1/32T", 44100.0f, true, 1.0f, 120.0f, 3676.0 },
        { "speed above 1 counts as 1", 44100.0f, true, 2.0f, 120.0f, 3676.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LazyModulator m;
        m.initialize (c.sampleRate);
        m.setRate (c.speed, c.sync, c.bpm, 1.0f);
        m.restart (10, kFree); // start phase 0: one output advances it by one increment
        m.output (10);
        EXPECT_NEAR (m.phase(), 1.0 / c.cycleSamples, 1e-6 / c.cycleSamples);

        m.setRate (c.speed, c.sync, c.bpm, 2.0f); // the multiplier scales the speed
        m.restart (10, kFree);
        m.output (10);
        EXPECT_NEAR (m.phase(), 2.0 / c.cycleSamples, 2e-6 / c.cycleSamples);
    }
}

TEST (LazyModulator, InitializeStopsAndClearsTheState)
{
    LazyModulator m;
    m.setRate (1.0f, false, 120.0f, 1.0f);
    m.setPhaseOffset (0.5f);
    m.restart (0, kFree);
    run (m, 0, 100);

    m.initialize (48000.0f);
    EXPECT_FALSE (m.isRunning());
    EXPECT_EQ (m.phase(), 0.0f);
    // Increment and offset are cleared too: the phase stands still at 0 even
    // when started, and "R Saw" shows the unshifted phase.
    m.start (9);
    EXPECT_EQ (m.output (9), 0.5f);
    EXPECT_EQ (m.phase(), 0.0f);
}

TEST (LazyModulator, OutputsOfARunEqualOneOutputAtATimeForEveryOffset)
{
    // outputs() computes the shape values four at a time while every phase
    // plus offset lies where the integer conversion truncates, and falls back
    // to one at a time elsewhere; either way the same bits as output().
    struct Case
    {
        const char* name;
        float (*offsetAt) (int k);
    };
    const Case cases[] = {
        { "offsets in 0..1", [] (int k) { return (float) (k % 97) / 96.0f; } },
        { "a negative offset", [] (int k) { return k % 37 == 5 ? -20.0f : 0.3f; } },
        { "an offset beyond 2^23", [] (int k) { return k % 41 == 7 ? 9.0e6f : 0.6f; } },
        { "a NaN offset", [] (int k) { return k % 29 == 3 ? std::nanf ("") : 0.1f; } },
    };
    for (const Case& c : cases)
        for (int mode = 0; mode < kelvor::kLazyModeCount; ++mode)
            for (const bool running : { true, false })
            {
                SCOPED_TRACE (std::string (c.name) + ", mode " + std::to_string (mode) + (running ? ", running" : ", stopped"));
                LazyModulator one, block;
                for (LazyModulator* m : { &one, &block })
                {
                    m->setSmoothing (0.6f);
                    m->setRate (0.9f, false, 120.0f, 1.0f);
                    m->restart (mode, running ? kFree : kNote);
                }
                // Calls of 1 to 23 samples, every third with one offset for
                // the call (its first sample's).
                std::vector<float> offsets (1000), expected, got (offsets.size());
                for (size_t k = 0; k < offsets.size(); ++k)
                    offsets[k] = c.offsetAt ((int) k);
                for (size_t done = 0, n = 1; done < offsets.size(); done += n, n = n % 23 + 1)
                {
                    n = std::min (n, offsets.size() - done);
                    const bool oneOffset = done % 3 == 0;
                    if (oneOffset)
                        std::fill_n (offsets.begin() + (long) done, n, offsets[done]);
                    block.outputs (mode, oneOffset ? nullptr : offsets.data() + done, offsets[done], got.data() + done, (int) n);
                }
                for (float offset : offsets)
                {
                    one.setPhaseOffset (offset);
                    expected.push_back (one.output (mode));
                }
                size_t differing = 0;
                for (size_t k = 0; k < got.size(); ++k)
                    differing += std::memcmp (&got[k], &expected[k], sizeof (float)) != 0;
                EXPECT_EQ (differing, 0u);
                EXPECT_EQ (block.phase(), one.phase());
            }
}
