#pragma once
// The versions the save loop writes and the kill test recognises: version k
// of each file is complete and consistent in itself, so that a file the loop
// was writing when it was killed is either a whole version or not one.
//
//   preset   "000 Introduction/Crash Preset.fxp": slots 40..59 all hold k's
//            value (slot 1, the volume, too), the name slots name the preset;
//            its backup ".bk1" is a whole earlier version.
//   stars    "Star.txt": exactly four of the eight presets of "010 Stars",
//            which four depends on k, each line ended by CR LF.
//   settings `HelpDir` holds "version k check 7k"; `Midi Channel` k % 17;
//            controller-map entry k % 129 holds k % 256.
//   ECS      "Crash.ecs" in the settings folder: entry i holds (k + i) % 257.

#include <array>
#include <cstdint>
#include <string>

namespace crashtest
{
inline const std::string kFolder = "000 Introduction";
inline const std::string kPreset = "Crash Preset";
inline const std::string kStarFolder = "010 Stars";
inline const std::string kEcsFile = "Crash.ecs";
constexpr int kStarPresets = 8;
constexpr int kStarsPerVersion = 4;

/// The value slots 1 and 40..59 hold in version k (k up to a million: exact
/// in a float, within 0..1).
inline float presetValue (int64_t k) { return (float) (k % 1000001) / 1000000.0f; }

/// The presets of "010 Stars" starred in version k.
inline std::array<int, kStarsPerVersion> starredIn (int64_t k)
{
    const int base = (int) (k % kStarPresets);
    return { base, (base + 1) % kStarPresets, (base + 3) % kStarPresets, (base + 5) % kStarPresets };
}

inline std::string starPresetName (int i) { return "S" + std::to_string (i); }

/// The controller-map file's entries in version k.
inline std::array<int32_t, 129> ecsEntries (int64_t k)
{
    std::array<int32_t, 129> entries {};
    for (int i = 0; i < (int) entries.size(); ++i)
        entries[(size_t) i] = (int32_t) ((k + i) % 257);
    return entries;
}

inline std::string helpText (int64_t k) { return "version " + std::to_string (k) + " check " + std::to_string (7 * k); }
} // namespace crashtest
