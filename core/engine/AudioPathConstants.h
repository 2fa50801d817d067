#pragma once
// Constants of the pan processor, named once. The smoothing pairs are written
// as the single-precision results the sound depends on (1 − 0.995 and
// 1 − 0.997 do not round to 0.005 and 0.003 in float).

#include <cstdint>

namespace kelvor::audio
{
// One-pole smoothing y ← a·y + b·x of the parameters (volume, lazy phase,
// Doppler amount) and of the two pan gains.
constexpr float kParamSmoothA = 0.995f;
constexpr float kParamSmoothB = 0.004999995f;
constexpr float kPanSmoothA = 0.997f;
constexpr float kPanSmoothB = 0.003000021f;

/// Smoothing of the quantized pan shown by the editor's pan slider.
constexpr float kQuantizedPanSmooth = 0.8911812f;

/// The value handed to the modulator's output smoothing (1 − 2^−9.6).
constexpr float kLazySmoothing = 0.6f;

// Spring return: the centre, the window around it in which the instant
// spring stays put and the side it moves to otherwise, and how near the
// target a spring does not start.
constexpr float kCentre = 0.5f;
constexpr float kInstantCentreLow = 0.49f;
constexpr float kInstantCentreHigh = 0.51f;
constexpr float kInstantCentreSide = 0.501f;
constexpr float kSpringArrived = 0.001f;

// Volume law: gain = 2^(a·u − b) = 10^((40·u − 30)/20), silent below 0.001.
constexpr float kVolumeLawA = 6.643856f;
constexpr float kVolumeLawB = 4.982892f;
constexpr float kVolumeSilence = 0.001f;

// Doppler: delay = max(10, √(d² + 1) · 1/7 s · amount) in samples.
constexpr float kDopplerSeconds = 0.1428571f;
constexpr float kDopplerMinDelay = 10.0f;

/// Output samples are limited to ±0.999 (a NaN becomes −0.999).
constexpr float kClip = 0.999f;

// Meters: every 64 samples m ← 0.9·m + 0.1·|x|; the editor gets 4·m.
constexpr float kMeterA = 0.9f;
constexpr float kMeterB = 0.10000002f;
constexpr float kMeterDisplayScale = 4.0f;

/// What a sample adds to its meter: its magnitude, and full scale for a
/// sample that is not a finite number (as the output clip treats it), so one
/// broken input sample cannot leave a meter at NaN or infinity for good.
inline float meterInput (float x) noexcept
{
    const float m = x < 0.0f ? -x : x;
    return m <= 3.4e38f ? m : 1.0f;
}

// Housekeeping intervals in samples (masks of the sample counter).
constexpr uint32_t kControlCacheMask = 16 - 1;   // quantization, spring, rest, lazy on, host time
constexpr uint32_t kMeterMask = 64 - 1;          // meter smoothing
constexpr uint32_t kModeCacheMask = 256 - 1;     // tempo sync, lazy mode; editor pan update
constexpr uint32_t kMeterEditorMask = 2048 - 1;  // meters to the editor
constexpr uint32_t kHousekeepingMask = 16384 - 1; // bank change, editor refresh

/// The audio path works in runs of at most this many samples: every
/// housekeeping mark above falls on the first sample of a run.
constexpr int kRunLength = (int) kControlCacheMask + 1;

/// Host time request: tempo and musical position.
constexpr int32_t kTimeInfoFilter = 0x600;
} // namespace kelvor::audio
