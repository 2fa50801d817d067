#pragma once
// Numeric tables of the lazy modulator, shared by the engine and the MIDI
// intake: where each of the twelve shapes starts, which shapes are smoothed,
// the MIDI controller each trigger listens to, and the length of each
// tempo-synced note value. The names of shapes, triggers and note values (and
// the fixed trigger steps) belong to the parameter model in ParameterTable.h;
// these tables follow its order.

#include "core/model/ParameterTable.h"

#include <array>

namespace kelvor
{
constexpr int kLazyModeCount = (int) kLazyModeNames.size();
constexpr int kLazyTriggerCount = (int) kLazyTriggerNames.size();
constexpr int kNoteValueCount = (int) kNoteValueNames.size();

/// One step of the sine table in radians: 2π/131072 as a single-precision
/// constant (entry k is sin(k · step)).
constexpr float kSineTableStep = 4.793686e-5f;
/// Phase-to-index scale of the sine table, just below its size so that a
/// phase below 1 never reaches past the last entry.
constexpr float kSineIndexScale = 131071.9f;
/// The free-running cycle rate at speed 0: 55/4096 Hz.
constexpr float kFreeRunningBaseHz = 0.013427734375f;

/// Phase (in cycles) every start and restart of a shape begins at, chosen so
/// that the shape begins where its name says (0.75 cycles of a sine is -1).
constexpr std::array<float, kLazyModeCount> kLazyStartPhase {
    0.75f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f
};

/// A shape's output is base + scale * v, where v is the sine table's value
/// (sine shapes) or the phase b itself (saw shapes).
struct LazyShape
{
    float base;
    float scale;
    bool saw;

    /// base + scale · v (v being the sine's value or the saw's b).
    constexpr float at (float v) const noexcept { return base + scale * v; }
};

/// The twelve shapes in mode order: "L > R", "R > L", "C > L", "L > C",
/// "C > R", "R > C", "C > L > R", "C > R > L", "L Saw", "R Saw", "L > R Saw",
/// "R > L Saw". Adding a negative scale is the same operation as subtracting.
constexpr std::array<LazyShape, kLazyModeCount> kLazyShapes { {
    { 0.5f, 0.5f, false }, { 0.5f, -0.5f, false }, { 0.25f, 0.25f, false }, { 0.25f, -0.25f, false },
    { 0.75f, 0.25f, false }, { 0.75f, -0.25f, false }, { 0.5f, -0.5f, false }, { 0.5f, 0.5f, false },
    { 0.5f, -0.5f, true }, { 0.5f, 0.5f, true }, { 0.0f, 1.0f, true }, { 1.0f, -1.0f, true },
} };

/// The shapes whose output runs through the one-pole smoothing (6..11): the
/// saws, whose jump back it softens, and the two centre-start sines.
constexpr bool lazyModeSmoothed (int mode) noexcept { return mode >= 6; }

/// Mode index limited to the twelve shapes (modes come from clamped step
/// indices; a stray value stays inside the tables).
constexpr int validLazyMode (int mode) noexcept
{
    return mode < 0 ? 0 : (mode >= kLazyModeCount ? kLazyModeCount - 1 : mode);
}

/// The value of a shape (0 = left limit, 1 = right limit) at the position b
/// (0 <= b < 1) of its cycle, given s = sin(2·pi·b). The modulator plays it
/// and the LFO display draws it.
constexpr float lazyShape (int mode, float b, float s) noexcept
{
    const LazyShape& shape = kLazyShapes[(size_t) validLazyMode (mode)];
    return shape.at (shape.saw ? b : s);
}

/// MIDI controller number each trigger listens to; -1 for the triggers that
/// are not a controller (free, host transport, notes, pitch bend).
constexpr std::array<int, kLazyTriggerCount> kLazyTriggerController {
    -1, -1, -1, 1, -1, 2, 4, 11,
    16, 17, 18, 19, 20, 21,
    84, 85, 86, 87, 88, 89, 90
};

/// Length of each note value in whole notes ("*" dotted, "T" triplet).
/// "16/1*" is 18 whole notes, not the 24 a dotted 16/1 would be: saved
/// presets sound the way they were made with it.
constexpr std::array<double, kNoteValueCount> kNoteValueWholeNotes {
    32.0, 18.0, 16.0, 32.0 / 3.0, 12.0, 8.0, 16.0 / 3.0, 6.0, 4.0, 8.0 / 3.0,
    3.0, 2.0, 4.0 / 3.0, 1.5, 1.0, 2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0,
    0.375, 0.25, 1.0 / 6.0, 0.1875, 0.125, 1.0 / 12.0, 0.09375, 0.0625, 1.0 / 24.0,
    0.046875, 0.03125, 1.0 / 48.0
};

/// Note value the modulator's rate uses for a speed value v: trunc(v * 30.99)
/// with v limited to 0..1. (The value text rounds with +0.1 like every stepped
/// parameter, so just below a step boundary it already names the next step.)
constexpr int noteValueRateIndex (float v) noexcept
{
    const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; // NaN counts as 0
    return (int) (c * 30.99f);
}

static_assert (kLazyModeCount == 12 && kLazyTriggerCount == 21 && kNoteValueCount == 31);
static_assert (kLazyTriggerController[trigger::modWheel] == 1);
static_assert (kLazyTriggerController[trigger::free] < 0 && kLazyTriggerController[trigger::host] < 0
               && kLazyTriggerController[trigger::note] < 0 && kLazyTriggerController[trigger::pitchBend] < 0);
static_assert (noteValueRateIndex (1.0f) == kNoteValueCount - 1);
static_assert ([] {
    for (int m = 0; m < kLazyModeCount; ++m)
        if (kLazyShapes[(size_t) m].saw && ! lazyModeSmoothed (m))
            return false;
    return true;
}(), "every saw shape is smoothed");
} // namespace kelvor
