#pragma once
// The factory library of a system-wide install, brought into the user's own
// bank folder.
//
// A package installs the factory library once for the machine, read-only,
// under the system data folders. Each user gets a copy in their own data
// folder at their first start, and a later version of the package brings its
// new and changed factory presets there at the next start, without touching
// what the user made of the library:
//   - a factory file the user's folder lacks and no earlier update brought is
//     copied (a new factory preset, or every file at the first start);
//   - a factory file an earlier update brought and the user deleted stays
//     deleted;
//   - a file the user's folder holds as an earlier update brought it (the
//     user did not change it) is replaced by the new factory version;
//   - a file the user changed, or their own file of the same name, is kept,
//     and the user is told which.
// What each update brought is recorded (path and content hash of every
// factory file) in a record file beside the bank folder. The summary for the
// user waits in a notice file until an editor has shown it.

#include <filesystem>
#include <string>
#include <vector>

namespace kelvor::library
{
struct FactoryUpdate
{
    bool firstCopy = false;           ///< there was no record: the user's first start
    int added = 0;                    ///< files copied that the user's folder lacked
    int updated = 0;                  ///< unchanged earlier factory files replaced by the new version
    std::vector<std::string> kept;    ///< files the user changed, kept (paths inside the bank folder)
    std::vector<std::string> errors;  ///< what could not be read, copied or recorded

    /// What the user is told, or empty when there is nothing to say.
    std::string notice (const std::filesystem::path& bankFolder) const;
};

/// Brings `bankFolder` up to the factory library `factory` as described
/// above, reading and rewriting the record file `record`.
FactoryUpdate updateFromFactory (const std::filesystem::path& factory, const std::filesystem::path& bankFolder,
                                 const std::filesystem::path& record);

/// A message to the user that waits in a file until an editor has shown it,
/// so that a start without a window (a host's scan) does not swallow it.
class FactoryNotice
{
public:
    explicit FactoryNotice (std::filesystem::path file) : file (std::move (file)) {}
    /// Adds `text` to the waiting message (written atomically).
    bool leave (const std::string& text) const;
    /// The waiting message, or empty.
    std::string waiting() const;
    const std::filesystem::path& path() const noexcept { return file; }

private:
    std::filesystem::path file;
};
} // namespace kelvor::library
