#pragma once
// The star list, "Star.txt" at the root of the bank folder: one line per
// starred preset, folder name + "||" + preset name, each line ended by CR LF.
// The star flags themselves live in the bank store.
//
// Names on Linux may themselves hold "||" or line breaks. The file keeps its
// format; the reader finds such names again by trying every "||" of a line as
// the separator (the first one first) and, when names hold line breaks, by
// joining a line with the lines after it.

#include "core/presets/LibraryNames.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor
{
/// Upper bound of a star list we read (the library holds at most 65536 presets).
constexpr std::size_t kMaxStarListSize = 16u << 20;

/// The lines of the file, in file order, without their line endings (CR LF
/// and LF are both accepted). A missing, unreadable or oversized file gives
/// no lines.
std::vector<std::string> readStarList (const std::string& path);
/// The lines of a star list's text, as readStarList gives them.
std::vector<std::string> splitStarList (std::string_view text);

/// Says whether the library holds the preset and, when it does, stars it.
using StarPreset = std::function<bool (std::string_view folder, std::string_view preset)>;

/// Stars the presets that `lines` name. A line shorter than 2 characters
/// names nothing. A line is cut at each of its "||" in turn until `star`
/// accepts the cut; when none does, the line joined with up to
/// `maxLineBreaks` following lines (by line feeds) is tried the same way.
void matchStarLines (const std::vector<std::string>& lines, int maxLineBreaks, const StarPreset& star);

/// Replaces the file atomically with one CR LF line per entry.
bool writeStarList (const std::string& path, const std::vector<library::KeyParts>& entries);
} // namespace kelvor
