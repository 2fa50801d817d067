#pragma once
// Folder names become path components under the bank folder. Names come from
// the user (dialogs), from preset files, from host chunks and from the program
// record's text slots; none of them may lead outside the bank folder. A name
// is safe when it is exactly one component: not empty, not "." or "..", and
// without '/' or NUL. Preset names need no check of their own: they always go
// through sanitizePresetName, which turns '/' and '\' into spaces, and always
// get an extension appended.
//
// A name the user types for a new folder must also be one the library can
// show and keep: the scan skips names of 2 characters or fewer and names
// starting with "~", the star list cannot tell "||" inside a name from its
// separator, and its lines end at line breaks; the program's folder text
// holds at most 79 plain ASCII characters.

#include <string>
#include <string_view>

namespace kelvor::library
{
bool isSafeFolderName (std::string_view name) noexcept;

/// What the user sees when a typed folder name is refused.
std::string unsafeFolderNameMessage (std::string_view name);

/// Why a typed name cannot become a library folder, or empty text when it can.
std::string typedFolderNameProblem (std::string_view name);
} // namespace kelvor::library
