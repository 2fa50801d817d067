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
// holds at most 79 bytes of UTF-8.
//
// Libraries move between Linux and Windows, so a typed folder name must also
// be a name Windows' file system can hold (no \ / : * ? " < > |, no
// reserved device name such as CON, NUL, AUX, PRN, COM1-COM9, LPT1-LPT9,
// also with an extension, no trailing dot or space): such names are refused
// on both systems. On Windows they are not safe path components either (a
// "\" or ":" leads elsewhere, "CON" is the console), so there no name that
// breaks these rules becomes a path, whatever its source; on Linux folders
// that already carry such names stay usable.

#include <string>
#include <string_view>

namespace kelvor::library
{
bool isSafeFolderName (std::string_view name) noexcept;

/// Why Windows' file system cannot hold `name` as one file or folder name,
/// or empty text when it can.
std::string_view windowsNameProblem (std::string_view name) noexcept;

/// A preset file name (already cleaned) that Windows reserves for a device
/// ("CON", "nul", ...: the file would be the device, whatever its extension).
bool isReservedDeviceName (std::string_view name) noexcept;

/// A cleaned preset name that can become a file name on this system (on
/// Windows, not a reserved device name: "NUL.fxp" would swallow the preset).
bool isSafePresetFileName (std::string_view cleanedName) noexcept;

/// Why a typed preset name (already cleaned) cannot name a preset file, or
/// empty text when it can: the names Windows reserves for devices are
/// refused on every system, as for folders, so that a library made on one
/// system works on the other.
std::string typedPresetNameProblem (std::string_view cleanedName);

/// What the user sees when a typed folder name is refused.
std::string unsafeFolderNameMessage (std::string_view name);

/// Why a typed name cannot become a library folder, or empty text when it can.
std::string typedFolderNameProblem (std::string_view name);
} // namespace kelvor::library
