#pragma once
// Tables of the lazy modulator shared by the engine, the MIDI intake and the
// parameter texts: the twelve movement shapes and where each starts, the
// triggers that start and stop the modulator (with the MIDI controller each
// listens to), and the note values of the tempo-synced speed.

#include <array>

namespace kelvor
{
constexpr int kLazyModeCount = 12;

/// Names of the shapes ("Disrupt Lazy Mode" steps).
constexpr std::array<const char*, kLazyModeCount> kLazyModeNames {
    "L > R", "R > L", "C > L", "L > C", "C > R", "R > C",
    "C > L > R", "C > R > L", "L Saw", "R Saw", "L > R Saw", "R > L Saw"
};

/// Phase (in cycles) every start and restart of a shape begins at, chosen so
/// that the shape begins where its name says (0.75 cycles of a sine is -1).
constexpr std::array<float, kLazyModeCount> kLazyStartPhase {
    0.75f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f
};

/// The shapes whose output runs through the one-pole smoothing (6..11): they
/// are the ones with a jump in their course (saws) or that start mid-swing.
constexpr bool lazyModeSmoothed (int mode) noexcept { return mode >= 6; }

constexpr int kLazyTriggerCount = 21;
constexpr int kLazyTriggerFree = 0;
constexpr int kLazyTriggerHost = 1;
constexpr int kLazyTriggerNote = 2;
constexpr int kLazyTriggerPitchBend = 4;

/// Names of the triggers ("Disrupt Lazy Trigger" steps).
constexpr std::array<const char*, kLazyTriggerCount> kLazyTriggerNames {
    "Free", "Host", "Note", "Mod Wheel", "Pitch Bend", "Breath", "Foot", "Expression",
    "CC16", "CC17", "CC18", "CC19", "CC20", "CC21",
    "CC84", "CC85", "CC86", "CC87", "CC88", "CC89", "CC90"
};

/// MIDI controller number each trigger listens to; -1 for the triggers that
/// are not a controller (free, host transport, notes, pitch bend).
constexpr std::array<int, kLazyTriggerCount> kLazyTriggerController {
    -1, -1, -1, 1, -1, 2, 4, 11,
    16, 17, 18, 19, 20, 21,
    84, 85, 86, 87, 88, 89, 90
};

constexpr int kNoteValueCount = 31;

/// Names of the tempo-synced speeds ("*" dotted, "T" triplet).
constexpr std::array<const char*, kNoteValueCount> kNoteValueNames {
    "32/1", "16/1*", "16/1", "16/1T", "8/1*", "8/1", "8/1T", "4/1*", "4/1", "4/1T",
    "2/1*", "2/1", "2/1T", "1/1*", "1/1", "1/1T", "1/2*", "1/2", "1/2T",
    "1/4*", "1/4", "1/4T", "1/8*", "1/8", "1/8T", "1/16*", "1/16", "1/16T",
    "1/32*", "1/32", "1/32T"
};

/// Length of each note value in whole notes. "16/1*" is 18 whole notes (not
/// the 24 a dotted 16/1 would be); presets made with it depend on that.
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
} // namespace kelvor
