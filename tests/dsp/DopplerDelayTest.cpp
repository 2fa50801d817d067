// DopplerDelay: constant and fractional delays, the three-pair minimum, a
// delay change read out at double speed, sample limits, re-initialization and
// the ring at the longest delay.

#include "core/engine/DopplerDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using kelvor::DopplerDelay;

namespace
{
// Deterministic noise in [-1, 1]: neighbouring samples are unrelated, so an
// interpolation between the wrong pair of samples shows up at once.
std::vector<float> noise (size_t n, uint32_t seed = 12345u)
{
    std::vector<float> v (n);
    for (float& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = (float) (seed >> 8) / 8388608.0f - 1.0f;
    }
    return v;
}

// Runs a mono signal (both channels the same) through the line at a fixed
// delay; returns the left output and checks that right equals left.
std::vector<float> runConstant (DopplerDelay& d, const std::vector<float>& in, float delay,
                                size_t* maxQueue = nullptr)
{
    std::vector<float> out;
    out.reserve (in.size());
    for (float x : in)
    {
        float l = 0.0f, r = 0.0f;
        d.setDelay (delay);
        d.process (x, x, l, r);
        EXPECT_EQ (l, r);
        out.push_back (l);
        if (maxQueue)
            *maxQueue = std::max (*maxQueue, d.queueLength());
    }
    return out;
}
} // namespace

TEST (DopplerDelay, ConstantDelayGivesTheInputThatManySamplesEarlier)
{
    const struct
    {
        float delay;
        size_t samples;
    } cases[] = {
        { 3.0f, 2000 },      // the shortest delay that is heard
        { 10.0f, 2000 },
        { 4410.0f, 20000 },
        { 4410.5f, 20000 },  // between samples: the mean of the two neighbours
        { 262143.0f, 3 * 262143 }, // longest delay, the ring wraps around
        { 500000.0f, 270000 },     // limited to the longest delay
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delay);
        const std::vector<float> in = noise (c.samples);
        DopplerDelay d;
        size_t maxQueue = 0;
        const std::vector<float> out = runConstant (d, in, c.delay, &maxQueue);

        const double delay = std::min (c.delay, DopplerDelay::kMaxDelay);
        // Input before the first sample is silence (the line's initial pair).
        auto inputAt = [&] (double pos) {
            const double f = std::floor (pos);
            const auto at = [&] (double i) { return i < 0 ? 0.0 : (double) in[(size_t) i]; };
            return at (f) + (pos - f) * (at (f + 1) - at (f));
        };
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double pos = (double) i - delay;
            if (pos < -1.0)
                ASSERT_EQ (out[i], 0.0f) << "sample " << i;
            else
                ASSERT_NEAR (out[i], inputAt (pos), 1e-4) << "sample " << i;
        }
        // About one stored pair per sample of delay, well inside the ring.
        EXPECT_LE (maxQueue, (size_t) delay + 3);
        EXPECT_LT (maxQueue, DopplerDelay::kCapacity);
    }
}

TEST (DopplerDelay, DelaysBelowThreeSamplesAreSilent)
{
    // A read needs three stored pairs; with one or two samples of delay the
    // read time always leaves fewer.
    for (float delay : { 1.0f, 2.0f, 0.5f, -7.0f })
    {
        SCOPED_TRACE (delay);
        DopplerDelay d;
        for (float v : runConstant (d, noise (1000), delay))
            ASSERT_EQ (v, 0.0f);
    }
}

TEST (DopplerDelay, HalvedDelayReadsTheStoredAudioOutAtDoubleSpeed)
{
    // A ramp input: each output then tells which input position was read.
    constexpr size_t change = 12000;
    constexpr size_t total = change + 6000;
    DopplerDelay d;
    std::vector<double> pos;
    for (size_t i = 0; i < total; ++i)
    {
        const float delay = i < change ? 8000.0f : 4000.0f;
        const float x = (float) i * 1e-4f;
        float l = 0.0f, r = 0.0f;
        d.setDelay (delay);
        d.process (x, x, l, r);
        pos.push_back ((double) l * 1e4);
    }

    const double tolerance = 0.02;
    EXPECT_NEAR (pos[change - 1], (double) change - 1 - 8000, tolerance);
    // The 8000 samples stored before the change go by in 4000 outputs...
    for (size_t j = 0; j < 4000; ++j)
        ASSERT_NEAR (pos[change + j], (double) change - 7999 + 2.0 * (double) j, tolerance) << j;
    EXPECT_NEAR (pos[change + 3999], (double) change - 1, tolerance);
    // ...and from then on the delay is 4000 samples.
    for (size_t j = 4000; j < 6000; ++j)
        ASSERT_NEAR (pos[change + j], (double) (change + j) - 4000, tolerance) << j;
}

TEST (DopplerDelay, StoredSamplesAreLimitedToPlusMinus100)
{
    const struct
    {
        float in;
        float out;
    } cases[] = {
        { 250.0f, 100.0f },
        { -250.0f, -100.0f },
        { 99.5f, 99.5f },
        { 0.0f, 1e-15f }, // the bias that keeps a silent line out of denormals
    };
    for (const auto& c : cases)
    {
        DopplerDelay d;
        std::vector<float> in (20, 0.0f);
        in[0] = c.in;
        const std::vector<float> out = runConstant (d, in, 10.0f);
        EXPECT_EQ (out[10], c.out) << "input " << c.in;
    }
}

TEST (DopplerDelay, InitializeKeepsTheOldestPairAtTheStartOfTheNewTimeAxis)
{
    // Delays with exact steps (100 / delay is a binary fraction), so every
    // read lands exactly on a stored pair.
    const struct
    {
        float before;
        size_t samplesBefore;
        float after;
    } cases[] = {
        // The kept pair's old stamp equals the first new stamp: read on the
        // old time axis the first interpolation would divide by zero.
        { 100.0f, 102, 50.0f },
        { 3200.0f, 20000, 1600.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.before);
        DopplerDelay d;
        const std::vector<float> old = noise (c.samplesBefore, 1u);
        runConstant (d, old, c.before);

        d.initialize (48000.0f);
        EXPECT_EQ (d.sampleRate(), 48000.0f);
        EXPECT_EQ (d.queueLength(), 1u);

        const std::vector<float> in = noise (5000, 2u);
        const std::vector<float> out = runConstant (d, in, c.after);
        const size_t delay = (size_t) c.after;
        for (size_t i = 0; i + 1 < delay; ++i)
            ASSERT_EQ (out[i], 0.0f) << i;
        // The first read returns the kept pair, the oldest sample still
        // stored before initialize (the last one read)...
        EXPECT_EQ (out[delay - 1], old[c.samplesBefore - (size_t) c.before - 1]);
        // ...and the next removes it: from then on the new input, delayed.
        for (size_t i = delay; i < out.size(); ++i)
            ASSERT_EQ (out[i], in[i - delay]) << i;
    }
}

TEST (DopplerDelay, ProcessingWithoutADelayNeverOverrunsTheRing)
{
    // After initialize the step is 0 until a delay is set: the accumulator
    // stands still and every sample is stored. The ring then drops its oldest
    // pair instead of growing, and the line works once a delay is set.
    DopplerDelay d;
    d.initialize (44100.0f);
    float l = 0.0f, r = 0.0f;
    for (size_t i = 0; i < DopplerDelay::kCapacity + 1000; ++i)
    {
        d.process (0.5f, 0.5f, l, r);
        ASSERT_EQ (l, 0.0f);
    }
    EXPECT_EQ (d.queueLength(), DopplerDelay::kCapacity);

    const std::vector<float> in = noise (200);
    const std::vector<float> out = runConstant (d, in, 10.0f);
    for (size_t i = 10; i < out.size(); ++i)
        ASSERT_EQ (out[i], in[i - 10]) << i;
    EXPECT_LE (d.queueLength(), 13u);
}
