#pragma once
// Installing the user guide that the editor's HELP button opens: the HTML
// document goes into the user's data folder (an older copy is replaced; it
// is KELVOR's document, not the user's) and `HelpDir` names it.

#include <filesystem>
#include <string>

namespace kelvor::setup
{
/// `<data folder>/KELVOR User Guide.html`.
std::filesystem::path installedHelpDocument();

/// Copies `source` to `destination` (written atomically). Empty on success,
/// else what went wrong.
std::string installHelpDocument (const std::filesystem::path& source, const std::filesystem::path& destination);
} // namespace kelvor::setup
