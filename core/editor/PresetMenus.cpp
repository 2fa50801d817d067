/*
 * Fills the editor's preset and folder menus from the preset library and carries out what a chosen
 * entry stands for. Each rebuild empties a menu together with its MenuEntries map, which maps each
 * menu or sub-menu pointer and entry index to an Entry that records a kind, a folder and preset
 * key, or a command. carryOut later looks a choice up in that map, so a choice acts on what was
 * shown rather than on the library's current order. Quick Browse sub-menus are filled only when
 * opened, and they add their entries to presetEntries at that point. Library reads and commands
 * all happen inside library sessions.
 */
#include "core/editor/PresetMenus.h"

#include <cstdio>

namespace kelvor
{
namespace presetmenu
{
namespace
{
// The number is slot plus one. Slot 6 with "%03d " gives "007 " and with "%d " gives "7 "; the
// name follows.
std::string numbered (const char* format, int slot, std::string_view name)
{
    char number[16];
    std::snprintf (number, sizeof (number), format, slot + 1);
    return number + std::string (name);
}
} // namespace

std::string numberedName (int slot, std::string_view name) { return numbered ("%03d ", slot, name); }

std::string shortNumberedName (int slot, std::string_view name) { return numbered ("%d ", slot, name); }
} // namespace presetmenu

using namespace presetmenu;

PresetMenus::PresetMenus (TOptionMenu* preset, TOptionMenu* folder, PresetLibrary& lib, std::function<void (int)> screenSize)
    : presetMenu (preset), folderMenu (folder), library (lib), setScreenSize (std::move (screenSize))
{
}

PresetMenus::~PresetMenus()
{
    // Pending fill callbacks capture this object, so both menus are emptied before it goes away.
    for (TOptionMenu* menu : { presetMenu, folderMenu })
        if (menu != nullptr)
            menu->removeAllEntries();
}

void PresetMenus::rebuild()
{
    rebuildPresetMenu();
    rebuildFolderMenu();
}

void PresetMenus::updateCaptions()
{
    // The fallbacks stay when there is no current folder or preset. The preset caption needs both
    // indices to be non-negative.
    std::string preset (kUnknownPreset), folder (kUnknownFolder);
    {
        auto session = library.session();
        const BankStore& store = session.store;
        const int folderIndex = store.currentFolderIndex();
        const int presetIndex = store.currentPresetIndex();
        if (folderIndex >= 0)
            folder = store.folderName (folderIndex);
        if (folderIndex >= 0 && presetIndex >= 0)
            preset = numberedName (presetIndex, store.presetName (folderIndex, presetIndex));
    }
    // The captions are set only after the session block has ended.
    if (presetMenu != nullptr)
        presetMenu->setCaption (preset);
    if (folderMenu != nullptr)
        folderMenu->setCaption (folder);
}

// ---------------------------------------------------------------- building

void PresetMenus::add (MenuEntries& entries, gui::OptionMenu& menu, std::string_view text, Entry entry, bool literal)
{
    // Literal entries show names exactly. Non-literal ones let fixed texts such as "-" become
    // separators and "-G" texts become disabled lines.
    const int index = literal ? menu.addLiteralEntry (std::string (text)) : menu.addEntry (std::string (text));
    if (index < 0)
        return; // a separator
    std::vector<Entry>& list = entries.byMenu[&menu];
    // The list grows to reach the index, so gaps left by sub-menus hold default entries of Kind
    // none.
    list.resize (std::size_t (index) + 1);
    list[std::size_t (index)] = std::move (entry);
}

void PresetMenus::addSubMenu (MenuEntries& entries, gui::OptionMenu& menu, std::string_view title,
                              std::shared_ptr<gui::OptionMenu> subMenu)
{
    const int index = menu.addSubMenu (std::string (title), std::move (subMenu));
    // Reserves the sub-menu's index with a default entry, so that later entries in this menu still
    // match their indices.
    entries.byMenu[&menu].resize (std::size_t (index) + 1);
}

void PresetMenus::addRanges (gui::OptionMenu& menu, const BankStore& store, int folder, bool currentFolder)
{
    const std::string folderName = store.folderName (folder);
    const std::string current = currentFolder ? store.currentPresetName() : std::string();
    // Eight ranges of 32 cover slots 0 to 255. Slot 40 lands in range 1, titled "Preset 33-64".
    for (int r = 0; r < kRangeCount; ++r)
    {
        auto range = std::make_shared<gui::OptionMenu>();
        for (int slot = r * kRangeSize; slot < (r + 1) * kRangeSize; ++slot)
        {
            if (! store.presetValid (folder, slot))
            {
                // An invalid slot still takes a line, so each range keeps 32 entries in slot
                // order.
                add (presetEntries, *range, kEmptySlot, {});
                continue;
            }
            const std::string name = store.presetName (folder, slot);
            // In the current folder, the entry whose name equals the current preset exactly gets
            // the marker and no action, so choosing it does nothing.
            if (! currentFolder)
                add (presetEntries, *range, shortNumberedName (slot, name),
                     { Entry::Kind::loadLater, { folderName, name }, nullptr });
            else if (name == current)
                add (presetEntries, *range, numberedName (slot, name) + std::string (kCurrentMarker), {});
            else
                add (presetEntries, *range, numberedName (slot, name), { Entry::Kind::loadLater, { folderName, name }, nullptr });
        }
        addSubMenu (presetEntries, menu, kRangeTitles[std::size_t (r)], std::move (range));
    }
}

void PresetMenus::rebuildPresetMenu()
{
    // A rebuild requested while one is in progress returns at once.
    if (presetMenu == nullptr || presetEntries.building)
        return;
    presetEntries.building = true;
    presetMenu->removeAllEntries();
    // The map is cleared along with the menu, so no stale sub-menu pointer keeps mapping to old
    // entries.
    presetEntries.byMenu.clear();
    {
        auto session = library.session();
        const BankStore& store = session.store;
        gui::OptionMenu& menu = *presetMenu;

        addRanges (menu, store, store.currentFolderIndex(), true);
        add (presetEntries, menu, kSeparator, {}, false);

        auto quick = std::make_shared<gui::OptionMenu>();
        // Quick Browse stays empty until it is opened; its fill then records entries in
        // presetEntries under each sub-menu.
        quick->fillWhenShown ([this] (gui::OptionMenu& m) { fillQuickBrowse (m); });
        addSubMenu (presetEntries, menu, kQuickBrowse, std::move (quick));

        auto recent = std::make_shared<gui::OptionMenu>();
        for (int i = 0; i < store.recentCount(); ++i)
            add (presetEntries, *recent, store.recentEntryText (i),
                 { Entry::Kind::loadLater, store.recentDisplay()[std::size_t (i)], nullptr });
        add (presetEntries, *recent, kSeparator, {}, false);
        add (presetEntries, *recent, kClearRecent, { Entry::Kind::clearRecent, {}, nullptr });
        addSubMenu (presetEntries, menu, kRecentlyBrowsed, std::move (recent));

        // The first command sits above Favorites. The loop at the end starts at 1 so it is not
        // added twice.
        add (presetEntries, menu, kPresetCommands[0].text, { Entry::Kind::command, {}, &kPresetCommands[0] });

        auto favourites = std::make_shared<gui::OptionMenu>();
        const int favouritesFolder = store.folderIndex (library::kFavoritesFolder);
        const std::string favouritesName = store.folderName (favouritesFolder);
        for (int slot = 0; slot < store.presetCount (favouritesFolder); ++slot)
        {
            const std::string name = store.presetName (favouritesFolder, slot);
            // Favourites use loadNow rather than the deferred load the other preset entries use.
            add (presetEntries, *favourites, name, { Entry::Kind::loadNow, { favouritesName, name }, nullptr });
        }
        // The placeholder appears only when the favourites folder yields no presets. It is added
        // non-literal so that its "-G" makes a disabled line.
        if (favourites->getNumEntries() == 0)
            add (presetEntries, *favourites, kNoFavorites, {}, false);
        addSubMenu (presetEntries, menu, kFavorites, std::move (favourites));

        add (presetEntries, menu, kSeparator, {}, false);
        for (std::size_t i = 1; i < kPresetCommands.size(); ++i)
            add (presetEntries, menu, kPresetCommands[i].text, { Entry::Kind::command, {}, &kPresetCommands[i] }, false);
    }
    presetEntries.building = false;
}

void PresetMenus::fillQuickBrowse (gui::OptionMenu& menu)
{
    auto session = library.session();
    const BankStore& store = session.store;
    for (int folder = 0; folder < store.folderCount(); ++folder)
    {
        const std::string name = store.folderName (folder);
        auto ranges = std::make_shared<gui::OptionMenu>();
        // Each sub-menu captures the folder's name, not its index, and looks the folder up again
        // by name when opened.
        ranges->fillWhenShown ([this, name] (gui::OptionMenu& m) { fillQuickBrowseFolder (m, name); });
        addSubMenu (presetEntries, menu, name, std::move (ranges));
    }
}

void PresetMenus::fillQuickBrowseFolder (gui::OptionMenu& menu, const std::string& folder)
{
    auto session = library.session();
    const BankStore& store = session.store;
    addRanges (menu, store, store.folderIndex (folder), false);
}

void PresetMenus::rebuildFolderMenu()
{
    if (folderMenu == nullptr || folderEntries.building)
        return;
    folderEntries.building = true;
    folderMenu->removeAllEntries();
    folderEntries.byMenu.clear();
    {
        auto session = library.session();
        const BankStore& store = session.store;
        for (int folder = 0; folder < store.folderCount(); ++folder)
        {
            const std::string name = store.folderName (folder);
            add (folderEntries, *folderMenu, name, { Entry::Kind::selectFolder, { name, {} }, nullptr });
        }
    }
    // The separator and folder commands need no library, so they are added after the session ends.
    add (folderEntries, *folderMenu, kSeparator, {}, false);
    for (const Command& command : kFolderCommands)
        add (folderEntries, *folderMenu, command.text, { Entry::Kind::command, {}, &command }, false);
    folderEntries.building = false;
}

// ---------------------------------------------------------------- choosing

void PresetMenus::presetChosen (const gui::MenuChoice& choice) { carryOut (presetEntries, choice); }

void PresetMenus::folderChosen (const gui::MenuChoice& choice) { carryOut (folderEntries, choice); }

void PresetMenus::carryOut (const MenuEntries& entries, const gui::MenuChoice& choice)
{
    const auto found = entries.byMenu.find (choice.menu);
    // A choice in a menu this object did not record, or past its recorded entries, is ignored.
    if (found == entries.byMenu.end() || choice.index < 0 || std::size_t (choice.index) >= found->second.size())
        return;
    // A copy: what the entry does may rebuild the menus it belongs to.
    const Entry entry = found->second[std::size_t (choice.index)];
    switch (entry.kind)
    {
        case Entry::Kind::none: return;
        case Entry::Kind::loadLater:
            // Nothing when the preset is no longer there.
            library.requestLoadByName (entry.key.folder, entry.key.preset);
            return;
        case Entry::Kind::loadNow:
        {
            auto session = library.session();
            // A favourite loads only if its folder still holds a preset of that name.
            if (session.store.presetIndex (session.store.folderIndex (entry.key.folder), entry.key.preset) >= 0)
                session.store.loadPresetNow (entry.key.folder, entry.key.preset);
            return;
        }
        case Entry::Kind::clearRecent: library.session().store.clearRecent(); return;
        case Entry::Kind::selectFolder: library.session().commands.selectFolderFromMenu (entry.key.folder); return;
        case Entry::Kind::command: runCommand (*entry.command); return;
    }
}

void PresetMenus::runCommand (const presetmenu::Command& command)
{
    // Library commands run inside a session. Screen-size entries have no run and carry their size
    // instead; a separator has neither, so it does nothing.
    if (command.run != nullptr)
    {
        auto session = library.session();
        (session.commands.*command.run)();
    }
    else if (command.screenSize >= 0 && setScreenSize)
        setScreenSize (command.screenSize);
}
} // namespace kelvor
