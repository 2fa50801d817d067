#include "core/engine/LazyModulator.h"

#include "core/engine/FloatLimits.h"

#include <algorithm>
#include <cmath>

namespace kelvor
{
LazyModulator::LazyModulator()
{
    initialize (44100.0f);
}

void LazyModulator::initialize (float sampleRate)
{
    sampleRate_ = sampleRate < 1000.0f ? 44100.0f : sampleRate;
    running_ = false;
    fresh_ = false;
    phaseOffset_ = 0.0f;
    increment_ = 0.0f;
    phase_ = 0.0f;
    previous_ = 0.0f;
    coefficient_ = 0.0f;

    // The table does not depend on the sample rate: it is built once, so a
    // later initialize (from a non-audio thread) never writes memory that the
    // audio thread may be reading.
    if (! sine_)
    {
        sine_ = std::make_unique<float[]> (kTableSize);
        for (int k = 0; k < kTableSize; ++k)
            sine_[k] = std::sin ((float) k * kSineTableStep);
    }
}

void LazyModulator::restart (int mode, int trigger) noexcept
{
    phase_ = kLazyStartPhase[(size_t) validLazyMode (mode)];
    running_ = false;
    if (trigger == kelvor::trigger::free)
    {
        running_ = true;
        fresh_ = true;
    }
}

void LazyModulator::start (int mode) noexcept
{
    running_ = true;
    fresh_ = true;
    phase_ = kLazyStartPhase[(size_t) validLazyMode (mode)];
}

void LazyModulator::stop() noexcept
{
    running_ = false;
}

void LazyModulator::triggerValue (int value, int mode) noexcept
{
    if (running_ && value == 0)
        running_ = false;
    else if (! running_ && value != 0)
        start (mode);
}

void LazyModulator::outputs (int mode, const float* offsets, float offset, float* out, int count) noexcept
{
    using Ints = int32_t __attribute__ ((vector_size (16)));
    Cursor c = cursor (mode);
    constexpr int kChunk = 16;
    alignas (16) float phaseAt[kChunk], offsetAt[kChunk], shaped[kChunk];
    for (int done = 0; done < count; done += kChunk)
    {
        const int n = std::min (kChunk, count - done);
        const int lanes = (n + 3) & ~3;
        // The phase is a sum, sample by sample.
        float phase = c.phase;
        if (c.running)
        {
            const float increment = c.increment;
            for (int k = 0; k < n; ++k)
            {
                phase += increment;
                if (phase >= 1.0f)
                    phase -= std::trunc (phase);
                phaseAt[k] = phase;
            }
        }
        else
            std::fill_n (phaseAt, n, phase);
        c.phase = phase;
        if (offsets != nullptr)
            std::copy_n (offsets + done, n, offsetAt);
        else
            std::fill_n (offsetAt, n, offset);
        for (int k = n; k < lanes; ++k)
        {
            phaseAt[k] = phaseAt[n - 1];
            offsetAt[k] = offsetAt[n - 1];
        }

        // The shape values four at a time while every phase plus offset lies
        // in [0, 2^23) (the usual case: both lie in [0, 1]), where the integer
        // conversion is the truncation and the position is never negative;
        // otherwise sample by sample.
        Ints usual = Ints { -1, -1, -1, -1 };
        for (int k = 0; k < lanes; k += 4)
        {
            const Lanes x = splat (10.0f) + loadLanes (phaseAt + k) + loadLanes (offsetAt + k);
            usual &= (x >= splat (0.0f)) & (x < splat (8388608.0f));
            storeLanes (shaped + k, x);
        }
        if ((usual[0] & usual[1] & usual[2] & usual[3]) != 0)
        {
            const Lanes base = splat (c.shape.base), scale = splat (c.shape.scale);
            for (int k = 0; k < lanes; k += 4)
            {
                const Lanes x = loadLanes (shaped + k);
                const Lanes b = x - __builtin_convertvector (__builtin_convertvector (x, Ints), Lanes);
                Lanes v = b;
                if (! c.shape.saw)
                {
                    const Ints at = __builtin_convertvector (splat (kSineIndexScale) * b, Ints);
                    v = Lanes { c.sine[at[0]], c.sine[at[1]], c.sine[at[2]], c.sine[at[3]] };
                }
                storeLanes (shaped + k, base + scale * v);
            }
        }
        else
        {
            for (int k = 0; k < n; ++k)
                shaped[k] = shapeValue (c.sine, c.shape, cyclePosition (phaseAt[k], offsetAt[k]));
        }

        // The smoothing is a recurrence; the first output after a start is
        // not smoothed.
        float previous = c.previous;
        int k = 0;
        if (c.smoothing)
        {
            if (c.fresh)
            {
                previous = shaped[0];
                out[done] = previous;
                k = 1;
            }
            const float coefficient = c.coefficient;
            for (; k < n; ++k)
            {
                previous = shaped[k] + (previous - shaped[k]) * coefficient;
                out[done + k] = previous;
            }
        }
        else
        {
            for (; k < n; ++k)
                out[done + k] = shaped[k];
            previous = shaped[n - 1];
        }
        c.previous = previous;
        c.fresh = false;
        c.lastOffset = offsetAt[n - 1];
    }
    finish (c);
}

void LazyModulator::setSmoothing (float x) noexcept
{
    const float c = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    coefficient_ = 1.0f - std::exp2 (-16.0f * c);
}

void LazyModulator::setRate (float speed, bool tempoSync, float tempoBpm, float multiplier) noexcept
{
    if (tempoSync)
    {
        // One cycle = T * 480 * rate / tempo + 1 samples: two note values of
        // T whole notes (240 * rate / tempo samples each) plus one sample.
        const double wholeNotes = kNoteValueWholeNotes[(size_t) noteValueRateIndex (speed)];
        increment_ = (float) ((double) multiplier
                              / (wholeNotes * 480.0 * (double) sampleRate_ / (double) tempoBpm + 1.0));
    }
    else
    {
        increment_ = std::exp2 (10.0f * speed) * kFreeRunningBaseHz * multiplier / sampleRate_;
    }
}
} // namespace kelvor
