/*
 * Small ASCII-only name rules for the library: sentinel checks, case-blind comparison, the bank
 * folder suffix test, and building and splitting "folder||preset" keys.
 */
#include "core/presets/LibraryNames.h"

namespace kelvor::library
{
namespace
{
// Only 'a' to 'z' change case; other bytes, UTF-8 included, compare as they are.
char upper (char c) noexcept { return (c >= 'a' && c <= 'z') ? (char) (c - 'a' + 'A') : c; }
} // namespace

bool isValidName (std::string_view name) noexcept
{
    return ! name.empty() && name != kUnknownFolder && name != kUnknownPreset;
}

bool sameNameIgnoringCase (std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper (a[i]) != upper (b[i]))
            return false;
    return true;
}

std::string upperCase (std::string_view text)
{
    std::string out (text);
    for (char& c : out)
        c = upper (c);
    return out;
}

bool isListedFolderName (std::string_view name) noexcept
{
    return name.size() > 2 && name[0] != kDeletedFolderPrefix;
}

bool isBankFolderPath (std::string_view path)
{
    std::string upper = upperCase (path);
    // One separator at the end: '/', or the backslash of a Windows path (which the
    // installer writes there) followed by the '/' the store appends.
    if (! upper.empty() && upper.back() == '/')
        upper.pop_back();
    if (! upper.empty() && upper.back() == '\\')
        upper.pop_back();
    // At most one '/' and then one '\\' are removed. A bare "Bank Folder" passes, because its 11
    // characters are more than 10.
    return upper.size() > 10 && upper.ends_with (kBankFolderSuffix);
}

std::string makeKey (std::string_view folder, std::string_view preset)
{
    std::string key;
    key.reserve (folder.size() + kKeySeparator.size() + preset.size());
    key.append (folder).append (kKeySeparator).append (preset);
    return key;
}

KeyParts splitKey (std::string_view key)
{
    // Splits at the first "||" only: "A||B||C" gives "A" and "B||C".
    const size_t at = key.find (kKeySeparator);
    if (at == std::string_view::npos)
        return { std::string (key), {} };
    return { std::string (key.substr (0, at)), std::string (key.substr (at + kKeySeparator.size())) };
}
} // namespace kelvor::library
