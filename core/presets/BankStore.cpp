/*
 * Keeps the in-memory index of the bank folder: its subfolders, the preset files in each, stars,
 * recent keys, a selection and search results. scanAll lists the folders, while a folder's presets
 * are scanned only when listedEntry first reaches it, so many queries may touch the disk. Stars
 * live in the star list file and are carried across rescans by starredKeys and restoreStars; stars
 * of folders not yet scanned wait in unlistedStars. Loads read a file through fileIo into the
 * ProgramPort, and the request calls only queue a load for takePendingLoads.
 */
#include "core/presets/BankStore.h"

#include "core/model/ParameterTable.h"
#include "core/model/TextCodec.h"
#include "core/presets/PathSafety.h"
#include "core/presets/StarList.h"
#include "sys/Dialogs.h"
#include "sys/Files.h"
#include "sys/Paths.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace kelvor
{
namespace fs = std::filesystem;
using library::KeyParts;

namespace
{
/// Ascending ignoring letter case; equal names (ignoring case) byte-wise.
bool listingOrder (const std::string& a, const std::string& b)
{
    // Names are compared upper-cased first: "apple" sorts before "Banana"; "ABC" and "abc" are
    // equal that way and fall back to byte order, which puts "ABC" first.
    const std::string ua = library::upperCase (a), ub = library::upperCase (b);
    return ua != ub ? ua < ub : a < b;
}

std::string withSlash (std::string path)
{
    // An empty path becomes "/".
    if (path.empty() || path.back() != '/')
        path.push_back ('/');
    return path;
}

/// A temporary file younger than this may belong to a write running right
/// now (in another instance); older ones are leftovers of a killed write.
constexpr auto kLeftoverAge = std::chrono::minutes (10);

/// Removes `entry` when it is a temporary file of our atomic writes old
/// enough to be a leftover.
void removeIfLeftover (const fs::directory_entry& entry)
{
    std::error_code ec;
    // Errors are swallowed through ec: an entry whose type or time cannot be read stays where it
    // is.
    if (! sys::files::isTemporaryName (sys::utf8FromPath (entry.path().filename())) || ! entry.is_regular_file (ec))
        return;
    const auto written = entry.last_write_time (ec);
    if (! ec && fs::file_time_type::clock::now() - written > kLeftoverAge)
        fs::remove (entry.path(), ec);
}

/// The lowest index whose name is `name` exactly, else the lowest that matches ignoring case.
template <typename Items, typename NameOf>
int lookUp (const Items& items, std::string_view name, NameOf nameOf) noexcept
{
    // Invalid names never match. The exact pass runs first, so an exact match at a higher index
    // wins over an earlier match that differs only in case.
    if (! library::isValidName (name))
        return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (nameOf (items[i]) == name)
            return (int) i;
    for (size_t i = 0; i < items.size(); ++i)
        if (library::sameNameIgnoringCase (nameOf (items[i]), name))
            return (int) i;
    return -1;
}

std::string programText (const ProgramRecord& r, int first, int count) { return decodeText (r.values.data(), first, count); }
} // namespace

ProgramRecord makeDefaultProgram()
{
    ProgramRecord r;
    for (int i = 0; i < kNumParams; ++i)
        r.values[(size_t) i] = descriptorOf (i).defaultValue;
    // The two name ranges are zeroed after the defaults are taken, so the default program carries
    // empty preset and folder names.
    encodeText ({}, r.values.data(), kPresetNameFirstSlot, kPresetNameSlots);
    encodeText ({}, r.values.data(), kFolderNameFirstSlot, kFolderNameSlots);
    return r;
}

BankStore::BankStore (std::string bankFolder, sys::Dialogs& dialogs, ProgramPort& program)
    : bankPath (withSlash (std::move (bankFolder))), dialogService (dialogs), port (program), fileIo (dialogs),
      defaults (makeDefaultProgram())
{
    scratchProgram = defaults;
}

// ---------------------------------------------------------------- queries

std::string BankStore::folderName (int folder) const
{
    return folderValid (folder) ? folders[(size_t) folder].name : std::string (library::kUnknownFolder);
}

int BankStore::folderIndex (std::string_view name) const noexcept
{
    return lookUp (folders, name, [] (const FolderEntry& f) -> const std::string& { return f.name; });
}

int BankStore::presetCount (int folder) const noexcept
{
    // Counting goes through listedEntry, so the first count of a folder scans its files.
    return folderValid (folder) ? (int) listedEntry (folder).presets.size() : 0;
}

bool BankStore::presetValid (int folder, int slot) const noexcept
{
    return slot >= 0 && slot < presetCount (folder);
}

std::string BankStore::presetName (int folder, int slot) const
{
    return presetValid (folder, slot) ? listedEntry (folder).presets[(size_t) slot].name : std::string (library::kUnknownPreset);
}

std::string BankStore::presetNameByDate (int folder, int position) const
{
    if (! presetValid (folder, position))
        return {};
    const FolderEntry& f = listedEntry (folder);
    // position indexes dateOrder, newest file first, and maps to the slot in name order.
    return f.presets[(size_t) f.dateOrder[(size_t) position]].name;
}

int BankStore::datePosition (int folder, std::string_view name) const noexcept
{
    // Exact names only; -1 when the folder is invalid or the name is absent.
    for (int p = 0; p < presetCount (folder); ++p)
    {
        const FolderEntry& f = listedEntry (folder);
        if (f.presets[(size_t) f.dateOrder[(size_t) p]].name == name)
            return p;
    }
    return -1;
}

int BankStore::presetIndex (int folder, std::string_view name) const noexcept
{
    if (! folderValid (folder))
        return -1;
    return lookUp (listedEntry (folder).presets, name, [] (const PresetSlot& p) -> const std::string& { return p.name; });
}

std::string BankStore::currentFolderName() const { return folderNameOf (port.program()); }

std::string BankStore::currentPresetName() const { return presetNameOf (port.program()); }

std::string BankStore::folderNameOf (const ProgramRecord& record)
{
    const std::string text = programText (record, kFolderNameFirstSlot, kFolderNameSlots);
    // A folder text that could lead outside the bank folder counts as none.
    if (text.empty() || text == library::kUnknownFolder || ! library::isSafeFolderName (text))
        return std::string (library::kUnsavedFolder);
    return text;
}

std::string BankStore::presetNameOf (const ProgramRecord& record)
{
    return programText (record, kPresetNameFirstSlot, kPresetNameSlots);
}

int BankStore::currentFolderIndex() const { return folderIndex (currentFolderName()); }

// Both lookups give -1 when the current program names an unknown folder or preset.
int BankStore::currentPresetIndex() const { return presetIndex (currentFolderIndex(), currentPresetName()); }

bool BankStore::currentValid() const
{
    return library::isValidName (currentFolderName()) && library::isValidName (currentPresetName());
}

std::string BankStore::currentPresetPath() const
{
    // Without a valid current folder and preset the bank folder itself is the answer.
    return currentValid() ? presetPath (currentFolderName(), currentPresetName()) : bankPath;
}

const BankStore::PresetSlot* BankStore::listedPreset (std::string_view folder, std::string_view preset) const noexcept
{
    // Names compare exactly here; the first folder of that name is scanned on demand.
    for (int i = 0; i < folderCount(); ++i)
        if (folders[(size_t) i].name == folder)
            for (const PresetSlot& p : listedEntry (i).presets)
                if (p.name == preset)
                    return &p;
    return nullptr;
}

std::string BankStore::presetPath (std::string_view folder, std::string_view preset, std::string_view extension) const
{
    // A listed preset keeps the file name found on disk, and only its extension is exchanged; any
    // other name is built by presetFilePath.
    const PresetSlot* listed = library::isValidName (preset) ? listedPreset (folder, preset) : nullptr;
    if (listed == nullptr)
        return presetFilePath (bankPath, folder, preset, extension);
    // Listed files always end in the preset extension; other kinds replace it.
    const std::string_view file = listed->file;
    return libraryFolderPath (bankPath, folder) + "/" + std::string (file.substr (0, file.size() - library::kPresetExtension.size()))
           + std::string (extension);
}

void BankStore::softDeletePreset (std::string_view folder, std::string_view preset) const
{
    PresetFiles::softDeletePreset (presetPath (folder, preset), presetPath (folder, preset, library::kDeletedExtension));
}

bool BankStore::isProtectedFolder (std::string_view name) noexcept
{
    for (std::string_view special : library::kSpecialFolders)
        if (name == special)
            return true;
    // Special folders and the unknown-folder name count as protected.
    return name == library::kUnknownFolder;
}

bool BankStore::folderWouldOverflow (std::string_view folder, int adding) const noexcept
{
    // An unknown folder counts 0 presets, since folderIndex gives -1.
    return presetCount (folderIndex (folder)) + adding > library::kMaxPresets;
}

// ---------------------------------------------------------------- scanning

bool BankStore::scanAll()
{
    // Stars are collected before the folders are dropped, so restoreStars can put them back after
    // the new listing.
    const StarSet stars = starredKeys();
    folders.clear();

    // On a bank path that fails the check, the user is told and the store is left with no folders.
    if (! library::isBankFolderPath (bankPath))
    {
        dialogService.messageBox ("Problem with Bank Folder", sys::Buttons::ok);
        return false;
    }

    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it (sys::pathFromUtf8 (bankPath), ec), end; ! ec && it != end; it.increment (ec))
    {
        std::string name = sys::utf8FromPath (it->path().filename());
        std::error_code typeError;
        // Directories are listed if their names qualify; every other entry is only checked for
        // being a leftover temporary file.
        if (! it->is_directory (typeError))
            removeIfLeftover (*it);
        else if (library::isListedFolderName (name))
            names.push_back (std::move (name));
    }
    std::sort (names.begin(), names.end(), listingOrder);
    for (const std::string& name : names)
    {
        // Names past kMaxFolders in the sorted order are not listed.
        if (folderCount() >= library::kMaxFolders)
            break;
        folders.push_back ({ name, {}, {}, false });
    }

    for (std::string_view special : library::kSpecialFolders)
    {
        // A special folder missing from the listing is created and appended after the sorted
        // names, as long as the limit leaves room; a failed create is ignored.
        const bool listed = std::any_of (folders.begin(), folders.end(), [&] (const FolderEntry& f) { return f.name == special; });
        if (listed)
            continue;
        fs::create_directory (sys::pathFromUtf8 (libraryFolderPath (bankPath, special)), ec);
        if (folderCount() < library::kMaxFolders)
            folders.push_back ({ std::string (special), {}, {}, false });
    }

    restoreStars (stars);
    return true;
}

BankStore::FolderEntry& BankStore::listedEntry (int folder) const noexcept
{
    // The caller must pass a valid index, since there is no bounds check. A folder is scanned
    // once, and later calls return it as it is until scanFolderFiles runs again for it or scanAll
    // rebuilds the list.
    FolderEntry& entry = folders[(size_t) folder];
    if (entry.listed)
        return entry;
    try
    {
        scanFolderFiles (entry);
        // Stars kept for the folder while it was not listed.
        if (const auto kept = unlistedStars.find (entry.name); kept != unlistedStars.end())
        {
            // Kept stars are applied and then dropped, so from now on writeStars takes them from
            // the presets.
            for (PresetSlot& p : entry.presets)
                p.starred = kept->second.contains (p.name);
            unlistedStars.erase (kept);
        }
    }
    catch (...)
    {
        // Out of memory: the folder shows no presets; the next query lists it again.
        entry.presets.clear();
        entry.dateOrder.clear();
        entry.listed = false;
    }
    return entry;
}

void BankStore::scanFolderFiles (FolderEntry& entry) const
{
    // listed is set before scanning; the catch in listedEntry clears it again when the scan
    // throws.
    entry.listed = true;
    entry.presets.clear();
    entry.dateOrder.clear();

    struct Found
    {
        std::string file;
        fs::file_time_type written;
    };
    std::vector<Found> found;
    std::error_code ec;
    const std::string dir = libraryFolderPath (bankPath, entry.name);
    // An empty folder path leaves the folder with no presets.
    if (! dir.empty())
    {
        for (fs::directory_iterator it (sys::pathFromUtf8 (dir), ec), end; ! ec && it != end; it.increment (ec))
        {
            std::string file = sys::utf8FromPath (it->path().filename());
            std::error_code typeError;
            // Entries without the preset extension are only candidates for leftover removal; a
            // directory with that extension is skipped.
            if (! file.ends_with (library::kPresetExtension))
            {
                removeIfLeftover (*it);
                continue;
            }
            if (it->is_directory (typeError))
                continue;
            // An entry whose time cannot be read gets file_time_type::min() and so sorts as the
            // oldest.
            found.push_back ({ std::move (file), it->last_write_time (typeError) });
        }
    }
    std::sort (found.begin(), found.end(), [] (const Found& a, const Found& b) { return listingOrder (a.file, b.file); });

    for (const Found& f : found)
    {
        // The presets are cut at kMaxPresets in name order, so the names sorting last are the ones
        // left out.
        if ((int) entry.presets.size() >= library::kMaxPresets)
            break;
        // The preset name is the file name without its extension.
        entry.presets.push_back ({ sys::utf8FromPath (sys::pathFromUtf8 (f.file).stem()), f.file, false, f.written });
    }

    entry.dateOrder.resize (entry.presets.size());
    for (size_t i = 0; i < entry.dateOrder.size(); ++i)
        entry.dateOrder[i] = (int) i;
    // dateOrder lists slots newest first; stable_sort keeps equal times in name order.
    std::stable_sort (entry.dateOrder.begin(), entry.dateOrder.end(),
                      [&] (int a, int b) { return entry.presets[(size_t) a].written > entry.presets[(size_t) b].written; });
}

void BankStore::rescanFolder (int folder)
{
    if (! folderValid (folder))
        return;
    // Stars are taken from every folder and restored, so the rescanned folder keeps the stars of
    // presets that are still there.
    const StarSet stars = starredKeys();
    scanFolderFiles (folders[(size_t) folder]);
    restoreStars (stars);
}

void BankStore::rescan (std::string_view folder, bool all)
{
    if (all)
        scanAll();
    else if (library::isValidName (folder))
        rescanFolder (folderIndex (folder));
    // Then the stars are read from the star list again, replacing what the rescan restored.
    readStars();
}

// ---------------------------------------------------------------- loading

bool BankStore::loadPresetNow (std::string_view folder, std::string_view preset)
{
    if (! library::isValidName (folder) || ! library::isValidName (preset))
        return false;
    ProgramRecord record;
    // Nothing changes when the file cannot be read. After a read the record goes to the engine,
    // the engine selects it, and the selection is reduced to the new current preset.
    if (! fileIo.read (presetPath (folder, preset), folder, preset, record, true))
        return false;
    port.setProgramRecord (record);
    port.selectProgram();
    selectCurrentOnly();
    return true;
}

bool BankStore::loadPresetNowByIndex (int folder, int slot)
{
    if (! presetValid (folder, slot))
        return false;
    return loadPresetNow (folderName (folder), presetName (folder, slot));
}

std::optional<KeyParts> BankStore::prepareFolderSelection (int folder)
{
    if (! folderValid (folder))
        return std::nullopt;
    const std::string name = folderName (folder);
    // An empty folder first gets a default preset written into it and is rescanned, so that it has
    // a first preset to load.
    if (presetCount (folder) == 0)
    {
        const std::string preset (library::kDefaultPresetName);
        scratchProgram = defaults;
        scratchProgram.setName (preset);
        fileIo.write (name, preset, presetPath (name, preset), scratchProgram, true, true);
        rescan (name, false);
        return KeyParts { name, preset };
    }
    return KeyParts { name, presetName (folder, 0) };
}

void BankStore::selectFolder (int folder)
{
    if (const auto first = prepareFolderSelection (folder))
        loadPresetNow (first->folder, first->preset);
}

std::optional<int> BankStore::folderToSelect (int folder)
{
    // The current folder and invalid indices select nothing; otherwise the folder's files are read
    // again first.
    if (! folderValid (folder) || folder == currentFolderIndex())
        return std::nullopt;
    rescanFolder (folder);
    return folder;
}

void BankStore::selectFolderByName (std::string_view name) { selectFolderByIndex (folderIndex (name)); }

void BankStore::selectFolderByIndex (int folder)
{
    if (const auto selected = folderToSelect (folder))
        selectFolder (*selected);
}

// ---------------------------------------------------------------- deferred loads

bool BankStore::requestLoadByIndex (int folder, int slot)
{
    if (! presetValid (folder, slot))
        return false;
    // Only one request of each kind is held; a later one replaces an earlier one not yet taken.
    pendingIndex = IndexRequest { folder, slot };
    return true;
}

bool BankStore::requestLoadByName (std::string_view folder, std::string_view preset)
{
    if (presetIndex (folderIndex (folder), preset) < 0)
        return false;
    pendingName = KeyParts { std::string (folder), std::string (preset) };
    return true;
}

std::vector<KeyParts> BankStore::takePendingLoads()
{
    std::vector<KeyParts> loads;
    if (pendingIndex)
    {
        const IndexRequest r = *pendingIndex;
        pendingIndex.reset();
        // The index request is checked again, since the listing may have changed since it was
        // made; the name request is passed on as it was.
        if (presetValid (r.folder, r.slot))
            loads.push_back ({ folderName (r.folder), presetName (r.folder, r.slot) });
    }
    if (pendingName)
    {
        loads.push_back (std::move (*pendingName));
        pendingName.reset();
    }
    // At most two loads come back, the index request's first.
    return loads;
}

// ---------------------------------------------------------------- recent, selection, search

void BankStore::rebuildDisplay (const std::set<std::string>& keys, size_t limit, std::vector<KeyParts>& display) const
{
    display.clear();
    for (const std::string& key : keys)
    {
        if (display.size() >= limit)
            break;
        // The display follows the set's key order and stops at limit entries.
        display.push_back (library::splitKey (key));
    }
}

void BankStore::addCurrentToRecent()
{
    if (! currentValid())
        return;
    // When full, the key that sorts first in the set is dropped, not the one added earliest.
    if ((int) recent.size() >= library::kRecentKeys)
        recent.erase (recent.begin());
    recent.insert (library::makeKey (currentFolderName(), currentPresetName()));
    rebuildDisplay (recent, library::kRecentKeys, recentShown);
}

void BankStore::clearRecent()
{
    recent.clear();
    recentShown.clear();
}

int BankStore::recentCount() const noexcept
{
    return std::min ((int) recent.size(), library::kRecentOffered);
}

std::string BankStore::recentEntryText (int i) const
{
    // An index out of range gets a fixed placeholder text.
    if (i < 0 || i >= recentCount())
        return "-GEmpty";
    return recentShown[(size_t) i].folder + " : " + recentShown[(size_t) i].preset;
}

bool BankStore::isSelected (std::string_view folder, std::string_view preset) const
{
    return selection.contains (library::makeKey (folder, preset));
}

void BankStore::toggleSelected (std::string_view folder, std::string_view preset)
{
    const std::string key = library::makeKey (folder, preset);
    // erase answers 0 when the key was absent, and only then is the key inserted.
    if (! selection.erase (key))
        selection.insert (key);
    rebuildDisplay (selection, library::kSelectionDisplay, selectionShown);
}

void BankStore::addSelected (std::string_view folder, std::string_view preset)
{
    selection.insert (library::makeKey (folder, preset));
    rebuildDisplay (selection, library::kSelectionDisplay, selectionShown);
}

void BankStore::removeSelected (std::string_view folder, std::string_view preset)
{
    selection.erase (library::makeKey (folder, preset));
    rebuildDisplay (selection, library::kSelectionDisplay, selectionShown);
}

void BankStore::clearSelection()
{
    selection.clear();
    selectionShown.clear();
}

void BankStore::selectAllOfCurrentFolder()
{
    selection.clear();
    const int folder = currentFolderIndex();
    // Replaces the selection with every preset of the current folder.
    for (int s = 0; s < presetCount (folder); ++s)
        selection.insert (library::makeKey (folderName (folder), presetName (folder, s)));
    rebuildDisplay (selection, library::kSelectionDisplay, selectionShown);
}

void BankStore::selectCurrentOnly()
{
    selection.clear();
    selection.insert (library::makeKey (currentFolderName(), currentPresetName()));
    rebuildDisplay (selection, library::kSelectionDisplay, selectionShown);
}

void BankStore::search (std::string_view text)
{
    searchResults.clear();
    // Texts shorter than two characters leave no results. A match is a case-insensitive substring
    // of the preset name, and every folder gets scanned.
    if (text.size() >= 2)
    {
        const std::string wanted = library::upperCase (text);
        for (int folder = 0; folder < folderCount(); ++folder)
        {
            const FolderEntry& f = listedEntry (folder);
            for (const PresetSlot& p : f.presets)
                if (library::upperCase (p.name).find (wanted) != std::string::npos)
                    searchResults.insert (library::makeKey (f.name, p.name));
        }
    }
    rebuildDisplay (searchResults, library::kSearchDisplay, searchShown);
}

void BankStore::clearSearch()
{
    searchResults.clear();
    searchShown.clear();
}

int BankStore::searchResultCount() const noexcept
{
    return std::min ((int) searchResults.size(), library::kSearchOffered);
}

// ---------------------------------------------------------------- stars

bool BankStore::isStarred (int folder, int slot) const noexcept
{
    // Invalid folders or slots, including -1 from a failed lookup, are never starred.
    return presetValid (folder, slot) && listedEntry (folder).presets[(size_t) slot].starred;
}

void BankStore::toggleStar (int folder, int slot)
{
    if (! presetValid (folder, slot))
        return;
    bool& flag = listedEntry (folder).presets[(size_t) slot].starred;
    flag = ! flag;
    // Each toggle rewrites the whole star list.
    writeStars();
}

std::vector<std::string> BankStore::starredPresets (int folder) const
{
    std::vector<std::string> names;
    for (int s = 0; s < presetCount (folder); ++s)
        if (listedEntry (folder).presets[(size_t) s].starred)
            names.push_back (listedEntry (folder).presets[(size_t) s].name);
    return names;
}

void BankStore::readStars()
{
    // All flags and kept stars are cleared first, so the file alone decides. The callback answers
    // false for a line that names no known preset.
    for (FolderEntry& f : folders)
        for (PresetSlot& p : f.presets)
            p.starred = false;
    unlistedStars.clear();
    const std::vector<std::string> lines = readStarList (starListPath());
    listFoldersNamedIn (lines);
    matchStarLines (lines, mostLineBreaksInNames(), [this] (std::string_view folder, std::string_view preset) {
        const int f = folderIndex (folder);
        const int slot = presetIndex (f, preset);
        if (slot < 0)
            return false;
        listedEntry (f).presets[(size_t) slot].starred = true;
        return true;
    });
}

void BankStore::listFoldersNamedIn (const std::vector<std::string>& lines) const
{
    // A line names its folder before one of its "||". Only a folder name
    // that holds a line break can begin on an earlier line than its "||";
    // then every folder is listed.
    const bool foldersWithLineBreaks
        = std::any_of (folders.begin(), folders.end(), [] (const FolderEntry& f) { return f.name.find ('\n') != std::string::npos; });
    // With a line break in any folder name every folder is scanned; otherwise only the folders
    // named before a "||" in some line are scanned.
    for (int i = 0; foldersWithLineBreaks && i < folderCount(); ++i)
        listedEntry (i);
    if (foldersWithLineBreaks)
        return;
    // Each "||" is tried as the end of the folder name: "A||B||C" tries "A" and "A||B".
    for (const std::string& line : lines)
        for (size_t cut = line.find ("||"); cut != std::string::npos; cut = line.find ("||", cut + 1))
            if (const int f = folderIndex (std::string_view (line).substr (0, cut)); f >= 0)
                listedEntry (f);
}

int BankStore::mostLineBreaksInNames() const
{
    // Counts line breaks in folder names and in the names of presets already scanned;
    // matchStarLines receives this count.
    auto breaks = [] (const std::string& name) { return (int) std::count (name.begin(), name.end(), '\n'); };
    int most = 0;
    for (const FolderEntry& f : folders)
    {
        most = std::max (most, breaks (f.name));
        for (const PresetSlot& p : f.presets)
            most = std::max (most, breaks (p.name));
    }
    return most;
}

bool BankStore::isStarred (std::string_view folder, std::string_view preset) const
{
    const int f = folderIndex (folder);
    // An unknown folder or preset gives -1, for which isStarred answers false.
    return isStarred (f, presetIndex (f, preset));
}

void BankStore::starPresets (const std::vector<KeyParts>& presets)
{
    bool changed = false;
    for (const KeyParts& p : presets)
    {
        const int f = folderIndex (p.folder);
        const int slot = presetIndex (f, p.preset);
        // Unknown presets are skipped; the list is written once, and only if something changed.
        if (slot >= 0)
        {
            listedEntry (f).presets[(size_t) slot].starred = true;
            changed = true;
        }
    }
    if (changed)
        writeStars();
}

bool BankStore::writeStars() const
{
    std::vector<KeyParts> lines;
    for (const FolderEntry& f : folders)
    {
        for (const PresetSlot& p : f.presets)
            if (p.starred)
                lines.push_back ({ f.name, p.name });
        // Folders not yet scanned contribute the stars kept for them, so those stars are written
        // too.
        if (const auto kept = unlistedStars.find (f.name); ! f.listed && kept != unlistedStars.end())
            for (const std::string& preset : kept->second)
                lines.push_back ({ f.name, preset });
    }
    return writeStarList (starListPath(), lines);
}

BankStore::StarSet BankStore::starredKeys() const
{
    StarSet stars;
    for (const FolderEntry& f : folders)
        for (const PresetSlot& p : f.presets)
            if (p.starred)
                stars.insert ({ f.name, p.name });
    // Includes the stars kept for folders not yet scanned.
    for (const auto& [folder, presets] : unlistedStars)
        for (const std::string& preset : presets)
            stars.insert ({ folder, preset });
    return stars;
}

void BankStore::restoreStars (const StarSet& stars)
{
    // An empty set changes nothing, not even the kept stars.
    if (stars.empty())
        return;
    unlistedStars.clear();
    for (FolderEntry& f : folders)
    {
        if (f.listed)
        {
            for (PresetSlot& p : f.presets)
                p.starred = stars.contains ({ f.name, p.name });
            continue;
        }
        // Kept for when the folder is listed.
        for (auto it = stars.lower_bound ({ f.name, {} }); it != stars.end() && it->first == f.name; ++it)
            unlistedStars[f.name].insert (it->second);
    }
}
} // namespace kelvor
