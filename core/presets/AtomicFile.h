#pragma once
// Small file helpers of the preset library. Writes are atomic: the content
// goes to a temporary file in the target's folder, is flushed to disk and
// renamed over the target, so a crash or a failure half way (a full disk, a
// read-only folder) leaves the old file intact. Reads are bounded: only
// regular files are read, and never more than the caller's limit.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvor::files
{
/// True when the whole content reached the disk under `path`. Never throws.
bool writeAtomically (const std::filesystem::path& path, std::string_view bytes) noexcept;

/// The file name of the target when `fileName` is one writeAtomically gives
/// its temporary files ("." + target + "." + six letters or digits), empty
/// text otherwise. A write that was killed half way leaves such a file.
std::string temporaryTarget (std::string_view fileName);

/// At most `maxBytes` from the start of the regular file `path` (fewer when
/// the file is shorter); nothing when it is missing, not a regular file or
/// cannot be read.
std::optional<std::string> readPrefix (const std::filesystem::path& path, std::size_t maxBytes);

/// The whole regular file, or nothing when it is missing, unreadable, not a
/// regular file or larger than `maxBytes`.
std::optional<std::string> readWhole (const std::filesystem::path& path, std::size_t maxBytes);

/// A regular file (symbolic links followed) exists at `path`.
bool isRegularFile (const std::filesystem::path& path) noexcept;
} // namespace kelvor::files
