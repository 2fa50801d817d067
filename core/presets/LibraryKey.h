#pragma once
// Finding a preset of the installed library by its key, for tools: "Folder||Preset"
// (the library's own key form) or "Folder/Preset". Names match as they do
// in the library (ignoring letter case); a folder name that would lead out
// of the bank folder is refused.

#include <optional>
#include <string>
#include <string_view>

namespace kelvor::library
{
/// The argument is a library key rather than a file: it holds "||", or it
/// holds a '/', names no existing file and does not end in ".fxp".
bool looksLikeLibraryKey (std::string_view argument);

struct KeyLookup
{
    std::string path;  ///< the preset file, when found
    std::string error; ///< why not, otherwise
};

/// The preset file the key names in the bank folder `bankFolder`.
KeyLookup findLibraryPreset (const std::string& bankFolder, std::string_view key);
} // namespace kelvor::library
