/*
 * Builds the copy of the preset library that the browser's lists draw from, and carries out the
 * list actions. LibrarySnapshot::read copies everything the lists need from a BankStore in one
 * pass. PresetBrowser keeps one such copy together with the library revision it was read at. The
 * idle path reads only when the library can be looked at without waiting. Each action instead
 * holds a session for its change, releases it at the end of its block, and then rereads the
 * library at once.
 */
#include "core/editor/PresetBrowser.h"

#include <algorithm>

namespace kelvor
{
LibrarySnapshot LibrarySnapshot::read (const BankStore& store)
{
    LibrarySnapshot s;
    for (int f = 0; f < store.folderCount(); ++f)
        s.folders.push_back (store.folderName (f));
    s.currentFolder = store.currentFolderIndex();
    s.currentFolderName = store.currentFolderName();
    s.currentPresetName = store.currentPresetName();
    // Presets, stars and date order are filled only when the current folder resolves to an entry;
    // otherwise they stay empty.
    if (const BankStore::FolderEntry* entry = store.folderEntry (s.currentFolder))
    {
        for (std::size_t slot = 0; slot < entry->presets.size(); ++slot)
        {
            const BankStore::PresetSlot& p = entry->presets[slot];
            // Whether a preset is selected is asked by folder and preset name, not by slot.
            s.presets.push_back ({ p.name, p.starred, store.isSelected (entry->name, p.name) });
            if (p.starred)
                s.starred.push_back (int (slot));
        }
        s.dateOrder = entry->dateOrder;
    }
    const auto& results = store.searchDisplay();
    // Only the first searchResultCount results are kept, even when the display list holds more.
    // For example, 3000 displayed with a count of 2047 keeps 2047.
    const std::size_t offered = std::min (results.size(), std::size_t (store.searchResultCount()));
    s.results.assign (results.begin(), results.begin() + std::ptrdiff_t (offered));
    s.folderHasResult.assign (s.folders.size(), false);
    // Marks each folder that holds at least one offered result, and skips a result whose folder
    // name gives a negative index. With folders A, B and C and results only in C, the flags read
    // false, false, true.
    for (const library::KeyParts& r : s.results)
        if (const int f = store.folderIndex (r.folder); f >= 0 && std::size_t (f) < s.folderHasResult.size())
            s.folderHasResult[std::size_t (f)] = true;
    return s;
}

bool LibrarySnapshot::isCurrent (std::string_view preset) const
{
    return library::sameNameIgnoringCase (preset, currentPresetName);
}

bool LibrarySnapshot::inCurrentFolder (const library::KeyParts& key) const
{
    return library::sameNameIgnoringCase (key.folder, currentFolderName);
}

bool LibrarySnapshot::isCurrent (const library::KeyParts& key) const
{
    return inCurrentFolder (key) && isCurrent (key.preset);
}

PresetBrowser::PresetBrowser (PresetLibrary& l, Hooks hooks) : library (l), editorHooks (std::move (hooks)) {}

bool PresetBrowser::refreshIfChanged()
{
    // The revision is taken before reading. A change made while the snapshot is being read leaves
    // shownRevision behind, so the next idle reads again.
    const std::uint64_t revision = library.revision();
    if (! stale && revision == shownRevision)
        return false;
    auto look = library.tryLook();
    if (! look.ownsLibrary())
        return false; // busy: the lists keep showing the last snapshot, the next idle tries again
    shown = LibrarySnapshot::read (look.store);
    shownRevision = revision;
    stale = false;
    return true;
}

void PresetBrowser::refreshNow()
{
    const std::uint64_t revision = library.revision();
    // Unlike refreshIfChanged this waits for the session, so the snapshot is current when it
    // returns.
    auto session = library.session();
    shown = LibrarySnapshot::read (session.store);
    shownRevision = revision;
    stale = false;
}

std::vector<int> PresetBrowser::shownSlots() const
{
    // Starred-only wins over date order when both are on. With neither, three presets give 0, 1,
    // 2.
    if (starredOnly)
        return shown.starred;
    if (dateOrder)
        return shown.dateOrder;
    std::vector<int> slots (shown.presets.size());
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i] = int (i);
    return slots;
}

// Used by folder changes, which also notify the editor; the star and selection toggles only
// refresh the snapshot.
void PresetBrowser::changed()
{
    refreshNow();
    if (editorHooks.libraryChanged)
        editorHooks.libraryChanged();
}

bool PresetBrowser::selectFolder (int folder)
{
    {
        // The session is scoped to this block so that it ends before changed() opens its own
        // session for the refresh.
        auto session = library.session();
        const auto target = session.store.folderToSelect (folder);
        // When the store offers no target, nothing changes, and neither the refresh nor the hook
        // runs.
        if (! target)
            return false;
        session.store.selectFolder (*target);
    }
    changed();
    return true;
}

void PresetBrowser::toggleStar (int slot)
{
    {
        auto session = library.session();
        const int folder = session.store.currentFolderIndex();
        // A slot outside the current folder's presets returns without refreshing.
        if (! session.store.presetValid (folder, slot))
            return;
        session.store.toggleStar (folder, slot);
    }
    refreshNow();
}

void PresetBrowser::toggleSelected (int slot)
{
    {
        auto session = library.session();
        const int folder = session.store.currentFolderIndex();
        if (! session.store.presetValid (folder, slot))
            return;
        // The selection is keyed by folder and preset name, taken from the current folder and the
        // slot.
        session.store.toggleSelected (session.store.folderName (folder), session.store.presetName (folder, slot));
    }
    refreshNow();
}

void PresetBrowser::selectOnly (const std::vector<int>& slots)
{
    {
        auto session = library.session();
        BankStore& store = session.store;
        const int folder = store.currentFolderIndex();
        // The selection is cleared first. An empty list, or one holding only invalid slots,
        // therefore leaves nothing selected.
        store.clearSelection();
        for (int slot : slots)
            if (store.presetValid (folder, slot))
                store.addSelected (store.folderName (folder), store.presetName (folder, slot));
    }
    refreshNow();
}

void PresetBrowser::load (const library::KeyParts& key)
{
    // Only asks the library to load by name; nothing here waits for the library or refreshes the
    // snapshot.
    library.requestLoadByName (key.folder, key.preset);
}

void PresetBrowser::search (const std::string& text)
{
    {
        auto session = library.session();
        // An empty text clears the results instead of searching.
        if (text.empty())
            session.store.clearSearch();
        else
            session.store.search (text);
    }
    refreshNow();
}

void PresetBrowser::clearSearch() { search ({}); }
} // namespace kelvor
