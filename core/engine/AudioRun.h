#pragma once
// The work area of the audio path's runs. A run is at most 16 samples
// between two housekeeping marks; each stage leaves its result here as a
// lane: one value when it is the same for every sample of the run (steady),
// else one value per sample.
//
// The area belongs to the audio thread and lives as long as the engine, so
// the elementwise stages may compute all 16 lanes whatever the run's length
// (the lanes past it hold values of earlier runs and are never used): loops
// of a fixed length that the compiler turns into straight vector code.

#include "core/engine/AudioPathConstants.h"

#include <algorithm>

namespace kelvor
{
struct RunLane
{
    static constexpr int kLanes = audio::kRunLength;

    bool steady = true;
    float value = 0.0f;
    alignas (16) float at[kLanes] {};

    void setSteady (float v) noexcept
    {
        steady = true;
        value = v;
    }
    /// One value per sample from now on (a steady value fills the lanes).
    float* perSample() noexcept
    {
        if (steady)
            std::fill_n (at, kLanes, value);
        steady = false;
        return at;
    }
    /// One value per sample, all of which the caller writes.
    float* overwrite() noexcept
    {
        steady = false;
        return at;
    }
};

struct AudioRun
{
    static constexpr int kLanes = RunLane::kLanes;

    int length = 0;
    /// Samples at the start of the run whose position comes from the lazy
    /// modulator or the spring return; the rest keep the stored value.
    int moving = 0;
    /// The pan slider's display value is made (no editor shows it).
    bool displayDone = false;
    const float* inL = nullptr;
    const float* inR = nullptr;
    float* outL = nullptr;
    float* outR = nullptr;
    RunLane panSlot;      ///< slot 3 after the limits
    RunLane pan;          ///< 0..1
    RunLane work;         ///< lazy phase offsets, Doppler amounts
    RunLane distanceGain; ///< the Doppler stage's level
    RunLane gain;         ///< volume
    RunLane gainL, gainR; ///< pan gains
    alignas (16) float position[kLanes] {};    ///< the source's position (moving samples)
    alignas (16) float shownTarget[kLanes + 4] {}; ///< the pan slider's display target (four lanes past the run for a shifted store)
    alignas (16) float delay[kLanes] {};
    alignas (16) float dopplerL[kLanes] {};
    alignas (16) float dopplerR[kLanes] {};
};
} // namespace kelvor
