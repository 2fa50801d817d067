#pragma once
// PresetBrowser: what the manager screen's three lists show and do. It keeps
// a snapshot of the preset library (folders, the current folder's presets
// with their stars, selection and date order, the search results) that the
// lists draw from, so drawing never waits for the library: the library's
// worker holds it while it reads a preset file or waits on a message, and
// the host's window must not stall meanwhile. The editor's idle refreshes
// the snapshot when the library changed and the library is free; the
// browser's own actions (clicks on the lists) wait for the library, change
// it and refresh the snapshot at once.
//
// It also holds the manager screen's modes: preset list or search results,
// starred presets only, date order.
//
// Runs on the user-interface thread.

#include "core/presets/PresetLibrary.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvor
{
struct LibrarySnapshot
{
    struct Preset
    {
        std::string name;
        bool starred = false;
        bool selected = false;
    };

    std::vector<std::string> folders;
    int currentFolder = -1;
    std::string currentFolderName;
    std::string currentPresetName;
    /// The current folder's presets in slot order.
    std::vector<Preset> presets;
    /// Slot of each date position, newest first.
    std::vector<int> dateOrder;
    /// Slots of the starred presets, in slot order.
    std::vector<int> starred;
    /// The search results offered (at most 2047), and whether a folder holds one.
    std::vector<library::KeyParts> results;
    std::vector<bool> folderHasResult;

    static LibrarySnapshot read (const BankStore& store);

    /// The preset of the current folder named like the current preset (ignoring case).
    bool isCurrent (std::string_view preset) const;
    bool isCurrent (const library::KeyParts& key) const;
    bool inCurrentFolder (const library::KeyParts& key) const;
};

class PresetBrowser
{
public:
    /// What the lists ask of the editor: the rate-limited steps, and a change
    /// of the library the editor shows elsewhere too (menus, values).
    struct Hooks
    {
        std::function<void (int)> stepPreset;
        std::function<void (int)> stepResult;
        std::function<void (int)> stepFolder;
        std::function<void()> libraryChanged;
        /// A click on the folder list selected another folder.
        std::function<void()> folderClicked;
        /// A click on the result list asked for this result.
        std::function<void (const library::KeyParts&)> resultClicked;
    };

    PresetBrowser (PresetLibrary& library, Hooks hooks);

    const LibrarySnapshot& snapshot() const noexcept { return shown; }
    /// The idle: takes a new snapshot when the library changed (or
    /// markStale was called) and the library is free now. True when it did.
    bool refreshIfChanged();
    /// Takes a new snapshot now, waiting for the library.
    void refreshNow();
    /// The next refreshIfChanged takes a new snapshot (the program changed).
    void markStale() noexcept { stale = true; }

    // ---- modes ----
    bool findMode = false;
    bool starredOnly = false;
    bool dateOrder = false;

    /// The slots the preset list shows, in its order: the starred ones
    /// (starred only), by date (date order), or all.
    std::vector<int> shownSlots() const;

    // ---- actions of the lists (they wait for the library) ----
    /// Selects a folder as a click on the folder list does (its first preset
    /// loads, an empty folder gets "Default"). True when the folder changed.
    bool selectFolder (int folder);
    void toggleStar (int slot);
    void toggleSelected (int slot);
    /// The selection becomes exactly these slots of the current folder.
    void selectOnly (const std::vector<int>& slots);
    /// A deferred load by name.
    void load (const library::KeyParts& key);
    /// Searches the library for a text; an empty text clears the results.
    void search (const std::string& text);
    void clearSearch();

    const Hooks& hooks() const noexcept { return editorHooks; }

private:
    void changed();

    PresetLibrary& library;
    Hooks editorHooks;
    LibrarySnapshot shown;
    std::uint64_t shownRevision = 0;
    bool stale = true;
};
} // namespace kelvor
