/*
 * Turns a tool's key, "Folder||Preset" or "Folder/Preset", into the path of a preset file in the
 * installed library. Folder and file names are matched ignoring ASCII case, and the folder name is
 * checked before any file is looked at. Problems come back as message text, not as an exception.
 */
#include "core/presets/LibraryKey.h"

#include "sys/Files.h"
#include "core/presets/LibraryNames.h"
#include "core/presets/PathSafety.h"
#include "core/presets/PresetFile.h"
#include "sys/Paths.h"

#include <filesystem>
#include <system_error>

namespace kelvor::library
{
namespace
{
namespace fs = std::filesystem;

/// The entry of `dir` whose name matches `name` ignoring case (exact name first).
std::optional<std::string> matchEntry (const std::string& dir, const std::string& name, bool wantDirectory)
{
    // The exact name is tried first. Otherwise the first matching entry in directory order wins,
    // and an error while listing means no match. The name given for a file includes the extension,
    // so the ".fxp" check applies in the same case as kPresetExtension.
    std::error_code ec;
    const fs::path exact = sys::pathFromUtf8 (dir) / sys::pathFromUtf8 (name);
    if (wantDirectory ? fs::is_directory (exact, ec) : sys::files::isRegularFile (exact))
        return name;
    for (fs::directory_iterator it (sys::pathFromUtf8 (dir), ec), end; ! ec && it != end; it.increment (ec))
    {
        const std::string entry = sys::utf8FromPath (it->path().filename());
        std::error_code typeError;
        // Files keep the library's rule: the extension itself must be ".fxp".
        const bool ok = wantDirectory ? it->is_directory (typeError) : (it->is_regular_file (typeError) && entry.ends_with (kPresetExtension));
        if (ok && sameNameIgnoringCase (entry, name))
            return entry;
    }
    return std::nullopt;
}
} // namespace

// "||" always makes a key. A slash makes a key only when the text does not end in ".fxp" and no
// such file exists, so "Pads/Soft" is a key unless a file of that name is there.
bool looksLikeLibraryKey (std::string_view argument)
{
    if (argument.find (kKeySeparator) != std::string_view::npos)
        return true;
    if (argument.find ('/') == std::string_view::npos || argument.ends_with (kPresetExtension))
        return false;
    std::error_code ec;
    return ! fs::exists (sys::pathFromUtf8 (argument), ec);
}

KeyLookup findLibraryPreset (const std::string& bankFolder, std::string_view key)
{
    // "||" takes precedence over '/': "Pads||Soft" splits into "Pads" and "Soft", "Pads/Soft" at
    // its first slash.
    const size_t bars = key.find (kKeySeparator);
    const size_t at = bars != std::string_view::npos ? bars : key.find ('/');
    const size_t skip = bars != std::string_view::npos ? kKeySeparator.size() : 1;
    if (at == std::string_view::npos)
        return { {}, "\"" + std::string (key) + "\" is not a library key (Folder||Preset or Folder/Preset)" };
    const std::string folder (key.substr (0, at));
    const std::string preset (key.substr (at + skip));

    if (! isSafeFolderName (folder))
        return { {}, "\"" + folder + "\" is not a folder of the library" };
    // A preset name with a slash, such as the one from "A||B/C", is refused.
    if (! isValidName (preset) || preset.find ('/') != std::string::npos)
        return { {}, "\"" + preset + "\" is not a preset name" };
    // Trailing slashes are removed before the suffix test, so ".../KELVOR Bank Folder/" is
    // accepted too.
    std::string upper = upperCase (bankFolder);
    while (! upper.empty() && upper.back() == '/')
        upper.pop_back();
    if (! upper.ends_with (kBankFolderSuffix))
        return { {}, "no preset library is installed (BankFolderDir is \"" + bankFolder + "\"); run the install step" };

    const auto folderName = matchEntry (bankFolder, folder, true);
    if (! folderName)
        return { {}, "the library in \"" + bankFolder + "\" has no folder \"" + folder + "\"" };
    const std::string dir = libraryFolderPath (bankFolder, *folderName);
    // A listed preset is its own file ("P:1.fxp"); only a name that is no
    // file's stem is looked up in its cleaned form, as new presets are named.
    auto fileName = matchEntry (dir, preset + std::string (kPresetExtension), false);
    // The cleaned form is tried only when the name as given matches no file.
    if (! fileName)
        fileName = matchEntry (dir, sanitizePresetName (preset) + std::string (kPresetExtension), false);
    if (! fileName)
        return { {}, "the library folder \"" + *folderName + "\" has no preset \"" + preset + "\"" };
    return { dir + "/" + *fileName, {} };
}
} // namespace kelvor::library
