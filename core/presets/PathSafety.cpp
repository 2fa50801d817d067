#include "core/presets/PathSafety.h"

#include "core/model/TextCodec.h"
#include "core/presets/LibraryNames.h"

#include <algorithm>

namespace kelvor::library
{
namespace
{
bool isControlCharacter (char c) noexcept { return (unsigned char) c < 0x20 || c == 0x7F; }
bool isBeyondAscii (char c) noexcept { return (unsigned char) c > 0x7F; }
/// The program's folder text holds this many characters.
constexpr size_t kMaxFolderNameLength = kFolderNameSlots - 1;

std::string refused (std::string_view name, std::string_view reason)
{
    return "The folder name \"" + std::string (name) + "\" cannot be used: " + std::string (reason);
}
} // namespace

bool isSafeFolderName (std::string_view name) noexcept
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find ('/') == std::string_view::npos && name.find ('\0') == std::string_view::npos;
}

std::string unsafeFolderNameMessage (std::string_view name)
{
    return refused (name, "a folder name cannot contain \"/\" and cannot be \".\" or \"..\"");
}

std::string typedFolderNameProblem (std::string_view name)
{
    if (! isSafeFolderName (name))
        return unsafeFolderNameMessage (name);
    if (name.size() <= 2)
        return refused (name, "a folder name needs at least 3 characters");
    if (! isListedFolderName (name))
        return refused (name, "a folder name cannot start with \"~\"");
    if (name.find (kKeySeparator) != std::string_view::npos)
        return refused (name, "a folder name cannot contain \"||\"");
    if (std::any_of (name.begin(), name.end(), isControlCharacter))
        return refused (name, "a folder name cannot contain line breaks, tabs or other control characters");
    // The program carries its folder's name in text slots that hold 79 plain
    // ASCII characters; a name they cannot carry would lose its presets'
    // folder at the first load.
    if (name.size() > kMaxFolderNameLength)
        return refused (name, "a folder name can have at most " + std::to_string (kMaxFolderNameLength) + " characters");
    if (std::any_of (name.begin(), name.end(), isBeyondAscii))
        return refused (name, "a folder name can only hold plain ASCII characters");
    return {};
}
} // namespace kelvor::library
