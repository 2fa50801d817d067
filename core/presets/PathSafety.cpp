/*
 * Checks names before they become path components under the bank folder or new library folders.
 * isReservedDeviceName and windowsNameProblem test Windows' naming rules. isSafeFolderName applies
 * those rules only when built for Windows, on top of the empty, dot, slash and NUL checks that
 * hold on every system. typedFolderNameProblem and typedPresetNameProblem apply the Windows rules
 * on every system, add the library's own limits, and return a message or empty text.
 */
#include "core/presets/PathSafety.h"

#include "core/model/TextCodec.h"
#include "core/model/Utf8Text.h"
#include "core/presets/LibraryNames.h"

#include <algorithm>

namespace kelvor::library
{
namespace
{
// Also catches DEL (0x7F), which windowsNameProblem's test for bytes below 0x20 lets through.
bool isControlCharacter (char c) noexcept { return (unsigned char) c < 0x20 || c == 0x7F; }
/// The program's folder text holds this many characters.
constexpr size_t kMaxFolderNameLength = kFolderNameSlots - 1;

std::string refused (std::string_view name, std::string_view reason)
{
    return "The folder name \"" + std::string (name) + "\" cannot be used: " + std::string (reason);
}
} // namespace

/// Paths on this system follow Windows' naming rules.
#ifdef _WIN32
constexpr bool kWindowsFileSystem = true;
#else
constexpr bool kWindowsFileSystem = false;
#endif

bool isReservedDeviceName (std::string_view name) noexcept
{
    // The device name is the part before the first dot, blanks at its end ignored.
    std::string_view base = name.substr (0, name.find ('.'));
    // Trailing blanks are dropped, so "con .fxp" gives base "con" and is reserved like "CON".
    while (! base.empty() && base.back() == ' ')
        base.remove_suffix (1);
    if (base.size() != 3 && base.size() != 4)
        return false;
    // Five zeroed bytes hold any base that passed the length test (3 or 4 characters); only ASCII
    // a-z is upper-cased.
    char upper[5] = {};
    for (size_t i = 0; i < base.size(); ++i)
        upper[i] = (base[i] >= 'a' && base[i] <= 'z') ? (char) (base[i] - 'a' + 'A') : base[i];
    const std::string_view u (upper, base.size());
    if (u == "CON" || u == "PRN" || u == "AUX" || u == "NUL")
        return true;
    // Only one digit from 1 to 9 counts: "COM0" is allowed, and "COM10" already failed the length
    // test.
    return u.size() == 4 && (u.starts_with ("COM") || u.starts_with ("LPT")) && u[3] >= '1' && u[3] <= '9';
}

std::string_view windowsNameProblem (std::string_view name) noexcept
{
    if (name.find_first_of ("\\/:*?\"<>|") != std::string_view::npos)
        return "a folder name cannot contain any of \\ / : * ? \" < > |";
    if (std::any_of (name.begin(), name.end(), [] (char c) { return (unsigned char) c < 0x20; }))
        return "a folder name cannot contain line breaks, tabs or other control characters";
    // An empty name gets no problem here; callers reject it themselves.
    if (! name.empty() && (name.back() == '.' || name.back() == ' '))
        return "a folder name cannot end with a dot or a space";
    if (isReservedDeviceName (name))
        return "Windows reserves the names CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, also with an extension";
    return {};
}

bool isSafeFolderName (std::string_view name) noexcept
{
    if (name.empty() || name == "." || name == "..")
        return false;
    if (name.find ('/') != std::string_view::npos || name.find ('\0') != std::string_view::npos)
        return false;
    // On other systems Windows problems are ignored, so existing folders with such names stay
    // usable.
    return ! kWindowsFileSystem || windowsNameProblem (name).empty();
}

bool isSafePresetFileName (std::string_view cleanedName) noexcept
{
    return ! kWindowsFileSystem || ! isReservedDeviceName (cleanedName);
}

std::string unsafeFolderNameMessage (std::string_view name)
{
    const bool unsafeEverywhere = name.empty() || name == "." || name == ".." || name.find ('/') != std::string_view::npos
                                  || name.find ('\0') != std::string_view::npos;
    // The Windows reason is shown only for names that are otherwise valid: "a:b" gets it, while
    // ".." or "x/y" get the general message below.
    if (const std::string_view problem = windowsNameProblem (name); ! unsafeEverywhere && ! problem.empty())
        return refused (name, problem);
    return refused (name, "a folder name cannot contain \"/\" and cannot be \".\" or \"..\"");
}

std::string typedPresetNameProblem (std::string_view cleanedName)
{
    // Only reserved device names are refused; other Windows problems cannot reach a cleaned preset
    // name.
    if (! isReservedDeviceName (cleanedName))
        return {};
    return "The preset name \"" + std::string (cleanedName) + "\" cannot be used: " + std::string (windowsNameProblem (cleanedName));
}

std::string typedFolderNameProblem (std::string_view name)
{
    // Checks run in order and the first failure's message is returned.
    if (! isSafeFolderName (name))
        return unsafeFolderNameMessage (name);
    // "ab" is refused; "abc" passes this check.
    if (name.size() <= 2)
        return refused (name, "a folder name needs at least 3 characters");
    if (! isListedFolderName (name))
        return refused (name, "a folder name cannot start with \"~\"");
    if (name.find (kKeySeparator) != std::string_view::npos)
        return refused (name, "a folder name cannot contain \"||\"");
    // Needed on every system, since isSafeFolderName skips these rules outside Windows.
    if (const std::string_view problem = windowsNameProblem (name); ! problem.empty())
        return refused (name, problem);
    if (std::any_of (name.begin(), name.end(), isControlCharacter))
        return refused (name, "a folder name cannot contain line breaks, tabs or other control characters");
    // The program carries its folder's name in text slots that hold 79 bytes
    // of UTF-8; a name they cannot carry would lose its presets' folder at
    // the first load.
    if (name.size() > kMaxFolderNameLength)
        return refused (name, "a folder name can have at most " + std::to_string (kMaxFolderNameLength) + " characters");
    // A name that is not UTF-8 (Latin-1 bytes from an older tool, say)
    // could be neither shown nor carried as it is.
    if (! utf8::isWellFormed (name))
        return refused (name, "a folder name must be UTF-8 text (it holds bytes of another character set)");
    // Empty text means the name is accepted.
    return {};
}
} // namespace kelvor::library
