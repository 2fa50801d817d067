#pragma once
// Installing the factory library into the user's data folder. The user's
// library is never overwritten: only files and folders that are missing are
// copied, so presets the user changed, added or deleted stay as they are.

#include <filesystem>
#include <string>
#include <vector>

namespace kelvor::setup
{
struct InstallResult
{
    int copied = 0;                  ///< files copied
    int kept = 0;                    ///< files already there, left untouched
    std::vector<std::string> errors; ///< what could not be copied
};

/// Copies what `destination` lacks of the tree under `source`.
InstallResult installMissing (const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace kelvor::setup
