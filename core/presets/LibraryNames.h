#pragma once
// Names of the preset library, each named once: the sentinels, the special
// folders, file names and extensions, the library key and the store's limits.
// Also the small name rules every part of the library shares.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvor::library
{
// Sentinels: what a lookup returns for an invalid index, and the reader
// argument that keeps the names a file carries.
inline constexpr std::string_view kUnknownFolder = "UNKNOWN_FOLDER";
inline constexpr std::string_view kUnknownPreset = "UNKNOWN_PRESET";
inline constexpr std::string_view kDontWriteFileName = "DONT_WRITE_FILE_NAME";

// Folders with a fixed meaning.
inline constexpr std::string_view kIntroductionFolder = "000 Introduction";
inline constexpr std::string_view kFavoritesFolder = "001 Favorites";
inline constexpr std::string_view kUnsavedFolder = "999 Unsaved Presets";
inline constexpr std::string_view kOverflowFolder = "999 Overflow Presets";
/// Created by the library scan when missing, in this order.
inline constexpr std::string_view kSpecialFolders[] = { kFavoritesFolder, kUnsavedFolder, kOverflowFolder };

// Files.
inline constexpr std::string_view kPresetExtension = ".fxp";
inline constexpr std::string_view kBackupExtension = ".bk1";
inline constexpr std::string_view kDeletedExtension = ".~fx";
inline constexpr char kDeletedFolderPrefix = '~';
inline constexpr std::string_view kStarFileName = "Star.txt";
/// The bank folder's name must end with this (compared upper-cased).
inline constexpr std::string_view kBankFolderSuffix = "BANK FOLDER";

// Preset names used by the commands.
inline constexpr std::string_view kDefaultPresetName = "Default";
inline constexpr std::string_view kUnknownPresetFileName = "Unknown Preset";

/// A library key: folder, separator, preset.
inline constexpr std::string_view kKeySeparator = "||";

// Limits of the store.
inline constexpr int kMaxFolders = 256;
inline constexpr int kMaxPresets = 256;
inline constexpr int kRecentKeys = 20;
inline constexpr int kRecentOffered = 19;
inline constexpr int kSelectionDisplay = 256;
inline constexpr int kSearchDisplay = 2048;
inline constexpr int kSearchOffered = 2047;
inline constexpr int kClipboardSize = 256;

/// Not empty and not one of the sentinels.
bool isValidName (std::string_view name) noexcept;
/// Same length and equal after upper-casing (ASCII).
bool sameNameIgnoringCase (std::string_view a, std::string_view b) noexcept;
std::string upperCase (std::string_view text);

/// A folder of the bank folder that the library lists: longer than 2
/// characters and not starting with "~" (a deleted folder).
bool isListedFolderName (std::string_view name) noexcept;
/// A bank folder path the library accepts: without its trailing '/', longer
/// than 10 characters and ending in "Bank Folder" (any letter case).
bool isBankFolderPath (std::string_view path);

/// folder + "||" + preset.
std::string makeKey (std::string_view folder, std::string_view preset);
struct KeyParts
{
    std::string folder;
    std::string preset;
};
/// Splits at the first "||" (no separator: all of it is the folder).
KeyParts splitKey (std::string_view key);
} // namespace kelvor::library
