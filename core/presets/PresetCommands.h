#pragma once
// The user's preset and folder commands: load, save, save as, new, rename,
// delete, copy, cut, paste, favourites, revert, and the folder commands. Each
// runs on the user-interface thread (under the library's lock), works on the
// bank store and the preset files, asks and reports through the dialogs
// interface, and where it loads a preset ends by selecting program 0 again.

#include "core/presets/BankStore.h"
#include "core/presets/FolderOpener.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelvor
{
class PresetCommands
{
public:
    PresetCommands (BankStore& store, FolderOpener opener);

    // Preset commands.
    void loadPresetFromFile();
    void savePreset();
    void savePresetAs();
    void savePresetInFolder();
    void createNewPreset();
    void renamePreset();
    void deletePreset();
    void deletePresets();
    void defaultPreset();
    void clearPreset();
    void revertToOriginal();
    void revertToEdited();
    void saveCurrentPresetInFavorites();
    void savePresetsInFavorites();
    void copyPresets();
    void cutPresets();
    void pastePresets();
    /// Selects every preset of the current folder.
    void selectAll();
    /// Empties the selection.
    void unselectAll();

    // Folder commands.
    void createNewFolder();
    void renameFolder();
    void deleteFolder();
    void copyFolder();
    void openExplorer();
    void refresh();
    void selectFolderFromMenu (std::string_view folder);

private:
    /// Where a write goes after the overflow rule: the folder (or the
    /// overflow folder) and whether the following rescan must be a scan all.
    struct Target
    {
        std::string folder;
        bool scanAll = false;
    };

    /// The preset-name dialog: the typed name cleaned for a file name and cut
    /// to 23 characters (saying so when it was longer); none for Cancel.
    std::optional<std::string> askPresetName (const std::string& label, const std::string& initial);
    std::optional<Target> overflowCheck (const std::string& folder, int adding);
    bool writeAndReload (const Target& target, const std::string& preset, ProgramRecord& source, bool askBeforeOverwrite);
    void saveAsInto (const std::string& folder);
    /// After a rename: the star goes along, then the renamed preset is read back and selected.
    void reloadRenamed (const Target& target, const std::string& name, bool starred);
    void deleteCurrentSoftDeleted (const std::string& folder);
    void selectIntroduction();
    bool readPreset (std::string_view folder, std::string_view preset, ProgramRecord& into, bool reportProblems);
    bool writePreset (std::string_view folder, std::string_view preset, ProgramRecord& source, bool ask, bool report);
    /// Creates a new library folder from a typed name; refuses unsafe and existing names.
    bool createFolder (const std::string& name);
    bool copyAllPresets (const std::string& from, const std::string& to);
    bool copyToClipboard();
    void writeProgramNamedDefault();

    sys::Dialogs& dialogs() { return store.dialogs(); }
    ProgramPort& program() { return store.programPort(); }

    BankStore& store;
    FolderOpener opener;
};
} // namespace kelvor
