#pragma once
// The fixed texts of the preset and folder menus, each named once, with the
// command each entry runs, and the way a preset is numbered in them.

#include "core/presets/PresetCommands.h"
#include "core/resources/SkinLayout.h"

#include <array>
#include <string>
#include <string_view>

namespace kelvor::presetmenu
{
/// The presets of a folder are offered in ranges of 32.
inline constexpr int kRangeSize = 32;
inline constexpr int kRangeCount = 8;
inline constexpr std::array<std::string_view, kRangeCount> kRangeTitles = {
    "Preset 1-32",    "Preset 33-64",   "Preset 65-96",   "Preset 97-128",
    "Preset 129-160", "Preset 161-192", "Preset 193-224", "Preset 225-256",
};

inline constexpr std::string_view kEmptySlot = "-----";
/// Appended to the current preset's entry.
inline constexpr std::string_view kCurrentMarker = "<===";
inline constexpr std::string_view kQuickBrowse = "Quick Browse";
inline constexpr std::string_view kRecentlyBrowsed = "Recently Browsed";
inline constexpr std::string_view kClearRecent = "Clear Recent";
inline constexpr std::string_view kFavorites = "Favorites";
/// The only entry of an empty Favorites menu (disabled, reading "None").
inline constexpr std::string_view kNoFavorites = "-GNone";
inline constexpr std::string_view kSeparator = "-";
/// What the preset and folder menus show without a current preset or folder.
inline constexpr std::string_view kUnknownPreset = "Unknown Preset";
inline constexpr std::string_view kUnknownFolder = "Unknown Folder";

/// One entry of the command part of a menu: the library command it runs, or
/// the screen size it sets (0, 1, 2); a separator runs nothing.
struct Command
{
    std::string_view text;
    void (PresetCommands::*run)() = nullptr;
    int screenSize = -1;
};

/// The preset menu's commands in menu order. The first is offered above the
/// Favorites menu, the others at the end of the menu.
inline constexpr std::array<Command, 22> kPresetCommands = { {
    { "Save Current Preset in Favorites", &PresetCommands::saveCurrentPresetInFavorites },
    { "Save Preset", &PresetCommands::savePreset },
    { "Save Preset As", &PresetCommands::savePresetAs },
    { "Save Preset In Folder", &PresetCommands::savePresetInFolder },
    { "Rename Preset", &PresetCommands::renamePreset },
    { "Create New Preset", &PresetCommands::createNewPreset },
    { "Delete Preset", &PresetCommands::deletePreset },
    { "Load Preset", &PresetCommands::loadPresetFromFile },
    { "Default Preset", &PresetCommands::defaultPreset },
    { "Clear Preset", &PresetCommands::clearPreset },
    { kSeparator },
    { "Create New Folder", &PresetCommands::createNewFolder },
    { "Rename Folder", &PresetCommands::renameFolder },
    { "Delete Folder", &PresetCommands::deleteFolder },
    { "Open Explorer", &PresetCommands::openExplorer },
    { kSeparator },
    { "Revert to Original Preset", &PresetCommands::revertToOriginal },
    { "Revert to Edited Preset", &PresetCommands::revertToEdited },
    { kSeparator },
    { "Set To 100% Screen Size", nullptr, 0 },
    { "Set To 150% Screen Size", nullptr, 1 },
    { "Set To 200% Screen Size", nullptr, 2 },
} };

/// The folder menu's commands, below its folders.
inline constexpr std::array<Command, 3> kFolderCommands = { {
    { "Create New Folder", &PresetCommands::createNewFolder },
    { "Rename Folder", &PresetCommands::renameFolder },
    { "Delete Folder", &PresetCommands::deleteFolder },
} };

/// The manager screen's seventeen buttons, in the order of their layout
/// (skin::managerButtonNames), each with the command it runs.
inline constexpr std::array<Command, skin::managerButtonNames.size()> kManagerButtons = { {
    { skin::managerButtonNames[0], &PresetCommands::selectAll },
    { skin::managerButtonNames[1], &PresetCommands::unselectAll },
    { skin::managerButtonNames[2], &PresetCommands::loadPresetFromFile },
    { skin::managerButtonNames[3], &PresetCommands::savePreset },
    { skin::managerButtonNames[4], &PresetCommands::savePresetAs },
    { skin::managerButtonNames[5], &PresetCommands::savePresetsInFavorites },
    { skin::managerButtonNames[6], &PresetCommands::copyPresets },
    { skin::managerButtonNames[7], &PresetCommands::cutPresets },
    { skin::managerButtonNames[8], &PresetCommands::pastePresets },
    { skin::managerButtonNames[9], &PresetCommands::createNewPreset },
    { skin::managerButtonNames[10], &PresetCommands::deletePresets },
    { skin::managerButtonNames[11], &PresetCommands::renamePreset },
    { skin::managerButtonNames[12], &PresetCommands::copyFolder },
    { skin::managerButtonNames[13], &PresetCommands::renameFolder },
    { skin::managerButtonNames[14], &PresetCommands::createNewFolder },
    { skin::managerButtonNames[15], &PresetCommands::deleteFolder },
    { skin::managerButtonNames[16], &PresetCommands::refresh },
} };

/// "007 Name": the slot's number from 1, three digits, and the name (the
/// preset menu's caption and the current folder's ranges).
std::string numberedName (int slot, std::string_view name);
/// "7 Name": the same without leading zeros (Quick Browse).
std::string shortNumberedName (int slot, std::string_view name);
} // namespace kelvor::presetmenu
