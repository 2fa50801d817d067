#pragma once
// Controller-map files (".ecs", external control settings): the whole
// controller map as 129 decimal lines, line n holding the parameter slot that
// entry n drives (0..127 a controller, 128 pitch bend), 0 for a free entry.
// Written as "%d\n" per entry: a line feed alone ends each line.
//
// Reading is lenient about layout and strict about content: whitespace
// between the numbers is skipped (so CR LF line ends, blanks and empty lines
// are fine) and a number may carry a sign, but there must be exactly 129
// numbers, each within 0..256, and nothing else. 256 is accepted and stored
// (it drives nothing). The parser is a plain function over bytes; the file
// reader takes only regular files and never more than kMaxFileBytes.

#include "core/midi/ControllerMap.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvor::ecs
{
/// The one message every failure of loading or saving gives.
inline constexpr char kProblemMessage[] = "Problem with ECS File";
/// The largest value an entry may hold.
inline constexpr int32_t kMaxValue = 256;
/// A file larger than this is no controller-map file (129 short lines are
/// about 400 bytes; this leaves room for generous whitespace).
inline constexpr std::size_t kMaxFileBytes = 64 * 1024;

/// The map a file's bytes hold, or nothing when they are not a controller-map file.
std::optional<ControllerMap::Entries> parse (std::string_view bytes) noexcept;
/// The file's bytes for a map.
std::string format (const ControllerMap::Entries& entries);

/// Reads a controller-map file: nothing when it is missing, not a regular
/// file, too large or not a controller-map file.
std::optional<ControllerMap::Entries> readFile (const std::filesystem::path& path);
/// Writes a controller-map file atomically: a failed write leaves the old file.
bool writeFile (const std::filesystem::path& path, const ControllerMap::Entries& entries);
} // namespace kelvor::ecs
