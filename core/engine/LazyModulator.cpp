#include "core/engine/LazyModulator.h"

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
