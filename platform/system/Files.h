#pragma once
// File helpers shared by everything that keeps the user's data: presets, the
// star list, settings files and controller-map files.
//
// Writes are atomic: the content goes to a temporary file in the target's
// folder (opened close-on-exec, so a program started meanwhile never inherits
// it), is written whole and flushed to disk, renamed over the target, and the
// folder is flushed so that the rename itself survives a power cut. A failure
// at any point (a full disk, a read-only folder, a crash) leaves the old file
// as it was. Reads are bounded: only regular files are read, never more than
// the caller's limit, and never blocking on FIFOs or devices.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace sys::files
{
/// True when the whole content reached the disk under `path`; the file gets
/// the permission bits `mode` (subject to nothing: they are set explicitly).
/// Never throws.
bool writeAtomically (const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0644) noexcept;

/// The name prefix of the temporary files writeAtomically uses for `target`
/// (hidden, so that no listing of the folder shows them).
std::string temporaryPrefix (const std::filesystem::path& target);

/// True when `name` is a temporary file name of writeAtomically (any target).
bool isTemporaryName (std::string_view name) noexcept;

/// Removes the temporary files that writers of `target` left behind when they
/// were killed. Only call it where no other writer of `target` can be at work
/// (under the writers' lock). Never throws.
void removeLeftoverTemporaries (const std::filesystem::path& target) noexcept;

/// At most `maxBytes` from the start of the regular file `path` (fewer when
/// the file is shorter); nothing when it is missing, not a regular file or
/// cannot be read.
std::optional<std::string> readPrefix (const std::filesystem::path& path, std::size_t maxBytes);

/// The whole regular file, or nothing when it is missing, unreadable, not a
/// regular file or larger than `maxBytes`.
std::optional<std::string> readWhole (const std::filesystem::path& path, std::size_t maxBytes);

/// A regular file (symbolic links followed) exists at `path`.
bool isRegularFile (const std::filesystem::path& path) noexcept;
} // namespace sys::files
