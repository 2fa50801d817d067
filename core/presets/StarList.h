#pragma once
// The star list, "Star.txt" at the root of the bank folder: one line per
// starred preset, folder name + "||" + preset name, each line ended by CR LF.
// The star flags themselves live in the bank store.

#include "core/presets/LibraryNames.h"

#include <string>
#include <vector>

namespace kelvor
{
/// Upper bound of a star list we read (the library holds at most 65536 presets).
constexpr std::size_t kMaxStarListSize = 16u << 20;

/// The entries of the file, in file order. Lines shorter than 2 characters
/// are skipped; CR LF and LF endings are both accepted. A missing, unreadable
/// or oversized file gives no entries.
std::vector<library::KeyParts> readStarList (const std::string& path);

/// Replaces the file atomically with one CR LF line per entry.
bool writeStarList (const std::string& path, const std::vector<library::KeyParts>& entries);
} // namespace kelvor
