// uEditor: the manager screen's own controls (mode radios, star and date
// switches, the search field, FIND, CLEAR and the seventeen buttons), its
// lists' view of the library in the idle cycle, and the steps among search
// results.

#include "core/editor/uEditor.h"

namespace kelvor
{
namespace
{
/// The search dialog of the FIND button.
constexpr char kSearchCaption[] = "Search";
constexpr char kSearchLabel[] = "Preset To Find?";
} // namespace

// Returns null until both the screen set and the browser exist, so every caller checks the
// pointer; in find mode it gives the results list, otherwise the preset list.
TColumnList* uEditor::visibleList() const
{
    if (! screenSet || ! browser)
        return nullptr;
    return browser->findMode ? static_cast<TColumnList*> (screenSet->findList) : static_cast<TColumnList*> (screenSet->presetList);
}

void uEditor::idleManager()
{
    // Work is done only when the browser reports a changed library, and never while the manager
    // screen is being built.
    if (managerBuilding || ! browser->refreshIfChanged())
        return;
    const LibrarySnapshot& s = browser->snapshot();
    // A new current preset (a click, a step, MIDI): the list shows it.
    const std::string current = library::makeKey (s.currentFolderName, s.currentPresetName);
    // shownCurrent holds the key last scrolled to, so each new current preset scrolls the lists
    // once, not on every idle call.
    if (current != shownCurrent)
    {
        shownCurrent = current;
        if (TColumnList* list = visibleList())
            list->requestScrollToCurrent();
        if (screenSet->folderList)
            screenSet->folderList->scrollToCurrent();
    }
    if (TColumnList* list = visibleList())
        list->setDirty();
    if (screenSet->folderList)
        screenSet->folderList->setDirty();
}

void uEditor::runSearch (const std::string& text)
{
    browser->search (text);
    // A new search starts its results list back at the top.
    if (screenSet->findList)
        screenSet->findList->resetScroll();
    if (screenSet->folderList)
        screenSet->folderList->setDirty();
}

void uEditor::folderClicked()
{
    // A new folder starts at its first column, in slot order.
    browser->dateOrder = false;
    // The switch is set to 0 so that it agrees with the slot order just chosen.
    if (screenSet->dateOrderSwitch)
        screenSet->dateOrderSwitch->setValue (0.0f);
    if (screenSet->presetList)
    {
        screenSet->presetList->forgetSelectionEnds();
        screenSet->presetList->resetScroll();
        screenSet->presetList->setDirty();
    }
    if (screenSet->findList)
        screenSet->findList->requestScrollToCurrent();
}

void uEditor::resultClicked (const library::KeyParts& key)
{
    const auto& folders = browser->snapshot().folders;
    // Folder names are compared ignoring case and the first match is scrolled to; a result whose
    // folder is not listed leaves the folder list as it is.
    for (std::size_t f = 0; f < folders.size(); ++f)
        if (library::sameNameIgnoringCase (folders[f], key.folder))
        {
            if (screenSet->folderList)
                screenSet->folderList->scrollToFolder (int (f));
            return;
        }
}

void uEditor::managerModeChosen (bool findMode, float value)
{
    // Values below 0.5 are ignored, so a radio that is switching off does nothing; only the one
    // turning on changes the mode.
    if (value < 0.5f)
        return;
    browser->findMode = findMode;
    showManagerScreen();
}

void uEditor::managerOrderChanged (Role role, float value)
{
    (role == Role::starSwitch ? browser->starredOnly : browser->dateOrder) = value >= 1.0f;
    // The positions of the range's ends now name other presets.
    if (screenSet->presetList)
        screenSet->presetList->forgetSelectionEnds();
    showManagerScreen();
}

void uEditor::searchFieldChanged()
{
    if (screenSet->searchField)
        runSearch (screenSet->searchField->getText());
}

void uEditor::findClicked()
{
    if (! screenSet->searchField)
        return;
    // An empty answer, whether cancelled or blank, leaves the field and the results unchanged;
    // only CLEAR runs an empty search.
    const std::string text = plugin.dialogs().textInput (kSearchCaption, kSearchLabel, screenSet->searchField->getText());
    if (! text.empty())
    {
        screenSet->searchField->setText (text);
        runSearch (text);
    }
}

void uEditor::clearClicked()
{
    if (screenSet->searchField)
        screenSet->searchField->setText ({});
    runSearch ({});
}

void uEditor::managerButtonReleased (gui::Control& control)
{
    const int index = screenSet->managerButtonIndex (&control);
    // A negative index means the control is not one of the manager buttons.
    if (index < 0 || ! presetMenuSet)
        return;
    presetMenuSet->runCommand (presetmenu::kManagerButtons[std::size_t (index)]);
    // The button is put back to 0 after its command so it shows as released.
    control.setValue (0.0f);
    control.setDirty();
    // The library is reread at once so the lists show the command's changes without waiting for
    // the idle cycle.
    browser->refreshNow();
    if (TColumnList* list = visibleList())
        list->setDirty();
    if (screenSet->folderList)
        screenSet->folderList->setDirty();
    refreshNow();
}

void uEditor::requestResultStep (PresetLibrary& library, const BankStore& store, int delta)
{
    const auto& results = store.searchDisplay();
    // Only results that are both displayed and counted can be stepped to, so an index never goes
    // past either one.
    const int offered = std::min (int (results.size()), store.searchResultCount());
    const std::string folder = store.currentFolderName();
    const std::string preset = store.currentPresetName();
    for (int i = 0; i < offered; ++i)
    {
        const library::KeyParts& r = results[std::size_t (i)];
        if (! library::sameNameIgnoringCase (r.folder, folder) || ! library::sameNameIgnoringCase (r.preset, preset))
            continue;
        // For example, with 5 results offered and the current preset at 4, a delta of +1 gives 5,
        // which is not below 5, so nothing loads. A current preset that is not among the results
        // also loads nothing.
        const int target = i + delta;
        if (target >= 0 && target < offered)
            library.requestLoadByName (results[std::size_t (target)].folder, results[std::size_t (target)].preset);
        return;
    }
}

void uEditor::stepResult (int delta)
{
    // stepLimit throttles repeated steps, and a delta of 0 is ignored.
    if (! isOpen() || delta == 0 || ! stepLimit.accept (now()))
        return;
    {
        PresetLibrary& library = plugin.presetLibrary();
        // The session ends at the closing brace, before the find list is touched.
        auto session = library.session();
        // Without a valid current preset there is nothing to step from, and no scroll is
        // requested.
        if (! session.store.currentValid())
            return;
        requestResultStep (library, session.store, delta);
    }
    if (screenSet->findList)
        screenSet->findList->requestScrollToCurrent();
}
} // namespace kelvor
