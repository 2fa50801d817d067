#include "core/engine/LazyModulator.h"

#include "core/engine/LazyTables.h"

#include <cmath>

namespace kelvor
{
namespace
{
// 2*pi / 131072 as a single-precision constant: one table step in radians.
constexpr float kTableStep = 4.793686e-5f;
// Phase-to-index scale, just below the table size so that a phase < 1 never
// reaches past the last entry.
constexpr float kIndexScale = 131071.9f;
// 55/4096 Hz: the free-running cycle rate at speed 0.
constexpr float kFreeBaseHz = 0.013427734375f;

float frac (float x) noexcept { return x - std::trunc (x); }
} // namespace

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
            sine_[k] = std::sin ((float) k * kTableStep);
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
        increment_ = std::exp2 (10.0f * speed) * kFreeBaseHz * multiplier / sampleRate_;
    }
}

float LazyModulator::output (int mode) noexcept
{
    if (running_)
    {
        phase_ += increment_;
        if (phase_ >= 1.0f)
            phase_ -= std::trunc (phase_);
    }

    float b = frac (10.0f + phase_ + phaseOffset_);
    // b is in [0, 1) for every finite phase and offset; a non-finite one
    // (a broken tempo from the host) must still not index outside the table.
    if (! (b >= 0.0f))
        b = 0.0f;
    const float s = sine_[(int) (kIndexScale * b)];

    float out = lazyShape (mode, b, s);

    if (lazyModeSmoothed (validLazyMode (mode)) && running_ && ! fresh_)
        out = out + (previous_ - out) * coefficient_;

    previous_ = out;
    fresh_ = false;
    return out;
}
} // namespace kelvor
