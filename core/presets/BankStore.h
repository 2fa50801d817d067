#pragma once
// The bank store: the in-memory picture of the preset library on disk. Up to
// 256 library folders (the sub-folders of the bank folder) of up to 256
// presets each, with star flags and date order, and the lists the browser
// works with: recently loaded presets, the selection, search results and the
// clipboard; plus the scratch and default programs of the commands.
//
// Which folder and preset are current is not stored here: it is read from
// the folder and name text the program record carries.
//
// Directory listings on Linux come in no particular order: folder and file
// names are sorted ascending ignoring letter case (ties byte-wise), which is
// the order the numbered folder and preset names are made for. Star flags
// survive every scan for the presets that are still there.
//
// Every listed preset keeps the file it was listed from: loads, saves,
// backups, deletions and renames of a listed preset use that file, whatever
// its name (":" or "|" are legal in Linux file names). Only names that are
// not listed yet (new presets) become file names through sanitizePresetName.
// Name lookups prefer the name as written and then ignore letter case, since
// "Bass" and "bass" can be two presets here.
//
// A scan lists the folders; each folder's files are listed the first time
// anything asks about them (its presets, their files, their stars, a
// search), so that a large library does not slow down the start of every
// plug-in instance. A folder listed later shows what is on disk then, as a
// rescan would. Listing a folder also removes the temporary files our own
// atomic writes left there when they were killed half way.
//
// Not thread-safe: the owner (PresetLibrary) serialises all access.

#include "core/model/ProgramRecord.h"
#include "core/presets/LibraryNames.h"
#include "core/presets/PresetFile.h"
#include "core/presets/ProgramPort.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sys
{
class Dialogs;
}

namespace kelvor
{
/// Every slot at its default value, text slots empty, no name.
ProgramRecord makeDefaultProgram();

class BankStore
{
public:
    struct PresetSlot
    {
        std::string name; ///< the file name without its last extension
        std::string file; ///< the file name it was listed from
        bool starred = false;
        std::filesystem::file_time_type written {};
    };

    struct FolderEntry
    {
        std::string name;
        std::vector<PresetSlot> presets;  ///< at most 256, in listing order
        std::vector<int> dateOrder;       ///< slot index of each position, newest first
        bool listed = false;              ///< presets and dateOrder hold the folder's files
    };

    struct Clipboard
    {
        bool cut = false;
        std::vector<library::KeyParts> pairs; ///< at most 256
    };

    /// `bankFolder` ends with '/' (or gets one). Nothing is read yet.
    BankStore (std::string bankFolder, sys::Dialogs& dialogs, ProgramPort& program);

    const std::string& bankFolder() const noexcept { return bankPath; }
    std::string starListPath() const { return bankPath + std::string (library::kStarFileName); }
    PresetFiles& presetFiles() noexcept { return fileIo; }
    sys::Dialogs& dialogs() noexcept { return dialogService; }
    ProgramPort& programPort() noexcept { return port; }

    // ---- folders and presets ----
    int folderCount() const noexcept { return (int) folders.size(); }
    bool folderValid (int folder) const noexcept { return folder >= 0 && folder < folderCount(); }
    /// The name, or kUnknownFolder for an invalid index.
    std::string folderName (int folder) const;
    /// The folder named exactly so, else the lowest index whose name matches
    /// ignoring case; -1 for none and for sentinels.
    int folderIndex (std::string_view name) const noexcept;
    int presetCount (int folder) const noexcept;
    bool presetValid (int folder, int slot) const noexcept;
    /// The name, or kUnknownPreset for an invalid slot.
    std::string presetName (int folder, int slot) const;
    /// The name of the preset at date position `position`, or empty text.
    std::string presetNameByDate (int folder, int position) const;
    /// The date position of the preset named exactly `name`, or -1.
    int datePosition (int folder, std::string_view name) const noexcept;
    int presetIndex (int folder, std::string_view name) const noexcept;
    const FolderEntry* folderEntry (int folder) const noexcept { return folderValid (folder) ? &listedEntry (folder) : nullptr; }

    // ---- the current folder and preset (from the program record) ----
    /// The folder text of the program record; "999 Unsaved Presets" when it
    /// is empty, the folder sentinel, or not a safe folder name.
    std::string currentFolderName() const;
    std::string currentPresetName() const;
    /// The same rules for any record.
    static std::string folderNameOf (const ProgramRecord& record);
    static std::string presetNameOf (const ProgramRecord& record);
    int currentFolderIndex() const;
    int currentPresetIndex() const;
    /// Both current names are neither empty nor sentinels.
    bool currentValid() const;
    /// The current preset's file, or the bank folder when the current is not valid.
    std::string currentPresetPath() const;
    /// The preset's file: the one it was listed from when `folder` lists a
    /// preset named exactly `preset`, otherwise the cleaned name's file. With
    /// another extension, the file of that kind beside it (.bk1, .~fx).
    std::string presetPath (std::string_view folder, std::string_view preset,
                            std::string_view extension = library::kPresetExtension) const;
    /// Renames the preset's file to .~fx.
    void softDeletePreset (std::string_view folder, std::string_view preset) const;

    static bool isProtectedFolder (std::string_view name) noexcept;
    /// The folder's preset count plus `adding` exceeds 256.
    bool folderWouldOverflow (std::string_view folder, int adding) const noexcept;

    // ---- scanning ----
    /// Rebuilds the folder list (each folder's files are listed when first
    /// needed). False (and an empty store) when the bank folder's name does
    /// not end in "Bank Folder".
    bool scanAll();
    void rescanFolder (int folder);
    void rescanFolder (std::string_view name) { rescanFolder (folderIndex (name)); }
    /// Scan all (all = true) or rescan one folder, then re-read the star list.
    void rescan (std::string_view folder, bool all);

    // ---- loading and folder selection ----
    /// Reads the preset into the program record (problems reported), selects
    /// the program and makes the selection hold just the current preset.
    bool loadPresetNow (std::string_view folder, std::string_view preset);
    bool loadPresetNowByIndex (int folder, int slot);
    /// Makes sure the folder holds a preset (creating "Default" in an empty
    /// one) and names its first preset; nothing for an invalid index.
    std::optional<library::KeyParts> prepareFolderSelection (int folder);
    /// Loads the folder's first preset now (creating "Default" when empty).
    void selectFolder (int folder);
    /// Only for an existing folder that is not the current one: rescan it, then select it.
    void selectFolderByName (std::string_view name);
    /// The folder to select for a MIDI bank change or a folder step, when
    /// `folder` exists and is not the current one (rescanned first).
    std::optional<int> folderToSelect (int folder);
    /// Folder steps of the editor: folderToSelect, then selectFolder.
    void selectFolderByIndex (int folder);

    // ---- deferred loads: requests only; the owner carries them out ----
    /// Recorded only when the slot is valid now; replaces a pending one.
    bool requestLoadByIndex (int folder, int slot);
    /// Recorded only when the folder holds a preset of that name; replaces a pending one.
    bool requestLoadByName (std::string_view folder, std::string_view preset);
    bool hasPendingLoads() const noexcept { return pendingIndex.has_value() || pendingName.has_value(); }
    /// The pending loads in the order they run (by index first, then by
    /// name), as folder and preset names; clears both requests.
    std::vector<library::KeyParts> takePendingLoads();

    // ---- recently loaded ----
    void addCurrentToRecent();
    void clearRecent();
    int recentCount() const noexcept;
    /// "folder : preset", or "-GEmpty" beyond the count.
    std::string recentEntryText (int i) const;
    const std::vector<library::KeyParts>& recentDisplay() const noexcept { return recentShown; }
    const std::set<std::string>& recentKeys() const noexcept { return recent; }

    // ---- selection ----
    bool isSelected (std::string_view folder, std::string_view preset) const;
    void toggleSelected (std::string_view folder, std::string_view preset);
    void addSelected (std::string_view folder, std::string_view preset);
    void removeSelected (std::string_view folder, std::string_view preset);
    void clearSelection();
    void selectAllOfCurrentFolder();
    void selectCurrentOnly();
    int selectionCount() const noexcept { return (int) selection.size(); }
    const std::vector<library::KeyParts>& selectionDisplay() const noexcept { return selectionShown; }

    // ---- search ----
    /// Fewer than 2 characters find nothing.
    void search (std::string_view text);
    void clearSearch();
    int searchResultCount() const noexcept;
    const std::vector<library::KeyParts>& searchDisplay() const noexcept { return searchShown; }

    // ---- stars ----
    bool isStarred (int folder, int slot) const noexcept;
    /// Toggles the flag and writes the star list.
    void toggleStar (int folder, int slot);
    /// Names of the starred presets of a folder, in slot order.
    std::vector<std::string> starredPresets (int folder) const;
    /// Clears every flag and sets those the star list names.
    void readStars();
    /// Stars the listed presets among `presets` (presets that were moved or
    /// renamed keep the star they had) and writes the star list once.
    void starPresets (const std::vector<library::KeyParts>& presets);
    /// The preset is listed and starred.
    bool isStarred (std::string_view folder, std::string_view preset) const;
    bool writeStars() const;

    // ---- clipboard, programs, outside file ----
    Clipboard& clipboard() noexcept { return clip; }
    const Clipboard& clipboard() const noexcept { return clip; }
    ProgramRecord& scratch() noexcept { return scratchProgram; }
    const ProgramRecord& defaultProgram() const noexcept { return defaults; }
    std::string lastOutsideFile;

private:
    void rebuildDisplay (const std::set<std::string>& keys, size_t limit, std::vector<library::KeyParts>& display) const;
    /// Starred presets as (folder, preset) names.
    using StarSet = std::set<std::pair<std::string, std::string>>;
    StarSet starredKeys() const;
    void restoreStars (const StarSet& stars);
    void scanFolderFiles (FolderEntry& entry) const;
    /// The entry of a valid folder, its files listed (now, the first time).
    FolderEntry& listedEntry (int folder) const noexcept;
    /// Lists the folders the star list's lines can name, so that the names
    /// the lines are matched against are known.
    void listFoldersNamedIn (const std::vector<std::string>& lines) const;
    /// The listed preset named exactly so, or null.
    const PresetSlot* listedPreset (std::string_view folder, std::string_view preset) const noexcept;
    /// The most line breaks in a listed folder or preset name.
    int mostLineBreaksInNames() const;

    std::string bankPath;
    sys::Dialogs& dialogService;
    ProgramPort& port;
    PresetFiles fileIo;

    // Listing a folder when a query first needs it changes the entries, not
    // what the store shows: the queries stay const.
    mutable std::vector<FolderEntry> folders;
    /// Stars of folders not listed yet: folder name → preset names.
    mutable std::map<std::string, std::set<std::string>> unlistedStars;

    struct IndexRequest
    {
        int folder;
        int slot;
    };
    std::optional<IndexRequest> pendingIndex;
    std::optional<library::KeyParts> pendingName;

    std::set<std::string> recent;
    std::vector<library::KeyParts> recentShown;
    std::set<std::string> selection;
    std::vector<library::KeyParts> selectionShown;
    std::set<std::string> searchResults;
    std::vector<library::KeyParts> searchShown;
    Clipboard clip;

    ProgramRecord scratchProgram;
    ProgramRecord defaults;
};
} // namespace kelvor
