#pragma once
// PresetMenus: the entries of the editor's preset and folder menus, made
// from the preset library, and what choosing one of them does.
//
// The preset menu offers the current folder's presets in 8 ranges of 32
// ("007 Name", the current one marked "<===", empty slots "-----"), Quick
// Browse (every folder's ranges), the recently browsed presets with "Clear
// Recent", the favourites, and the preset, folder and screen-size commands.
// The folder menu offers every folder and the three folder commands.
//
// Every entry keeps what it was made for (a folder and preset name, a
// command), so a choice carries out what the user saw: a preset that has
// gone since loads nothing, a folder named like a command is a folder, and
// names are shown literally ("-" or "-Glitch" are names, not separators or
// disabled lines). Quick Browse (up to 256 folders of 8 ranges) makes its
// entries only when its sub-menus are opened.
//
// Runs on the user-interface thread; the library is read and changed inside
// its sessions.

#include "core/editor/PresetMenuTable.h"
#include "core/editor/TOptionMenu.h"
#include "core/presets/PresetLibrary.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kelvor
{
class PresetMenus
{
public:
    /// `setScreenSize` carries out the screen-size entries. Either menu may be null.
    PresetMenus (TOptionMenu* presetMenu, TOptionMenu* folderMenu, PresetLibrary& library,
                 std::function<void (int)> setScreenSize);
    /// Empties both menus (their pending fills refer to this object).
    ~PresetMenus();
    PresetMenus (const PresetMenus&) = delete;
    PresetMenus& operator= (const PresetMenus&) = delete;

    /// Makes both menus' entries anew from the library. A rebuild of a menu
    /// that is already being rebuilt is skipped.
    void rebuild();
    /// The preset menu shows "007 Name" of the current preset (or "Unknown
    /// Preset"), the folder menu the current folder (or "Unknown Folder").
    void updateCaptions();

    /// Carries out an entry chosen in the preset menu or one of its sub-menus.
    void presetChosen (const gui::MenuChoice& choice);
    /// Carries out an entry chosen in the folder menu.
    void folderChosen (const gui::MenuChoice& choice);
    /// Runs a command of the menus or of the manager screen's buttons.
    void runCommand (const presetmenu::Command& command);

private:
    /// What an entry does.
    struct Entry
    {
        enum class Kind
        {
            none,         ///< an empty slot, the current preset, a sub-menu
            loadLater,    ///< a deferred load of `key`
            loadNow,      ///< a favourite: loaded at once
            clearRecent,
            selectFolder, ///< the folder key.folder
            command
        };
        Kind kind = Kind::none;
        library::KeyParts key;
        const presetmenu::Command* command = nullptr;
    };

    /// The entries of one menu and its sub-menus, by (sub-)menu and chosen index.
    struct MenuEntries
    {
        std::unordered_map<const gui::OptionMenu*, std::vector<Entry>> byMenu;
        bool building = false;
    };

    void rebuildPresetMenu();
    void rebuildFolderMenu();
    /// Adds an entry and remembers what it does. Fixed texts follow the
    /// menus' "-" and "-G" convention, names are shown as they are.
    void add (MenuEntries& entries, gui::OptionMenu& menu, std::string_view text, Entry entry, bool literal = true);
    void addSubMenu (MenuEntries& entries, gui::OptionMenu& menu, std::string_view title,
                     std::shared_ptr<gui::OptionMenu> subMenu);
    /// The ranges of a folder's presets. The current folder's are numbered
    /// with three digits and mark the current preset; Quick Browse's are not.
    void addRanges (gui::OptionMenu& menu, const BankStore& store, int folder, bool currentFolder);
    void fillQuickBrowse (gui::OptionMenu& menu);
    void fillQuickBrowseFolder (gui::OptionMenu& menu, const std::string& folder);
    void carryOut (const MenuEntries& entries, const gui::MenuChoice& choice);

    TOptionMenu* presetMenu;
    TOptionMenu* folderMenu;
    PresetLibrary& library;
    std::function<void (int)> setScreenSize;
    MenuEntries presetEntries;
    MenuEntries folderEntries;
};
} // namespace kelvor
