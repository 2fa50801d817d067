// The front screen's preset and folder menus on libraries in temporary bank
// folders: what they list, what each entry does, their arrows and the wheel.

#include "LibraryEditorRig.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace editortest;
using kelvor::Role;
using kelvor::TOptionMenu;
namespace presetmenu = kelvor::presetmenu;
namespace fs = std::filesystem;
namespace slot = kelvor::slot;

namespace
{
/// The texts of a menu's items, separators as "-" and disabled ones as "(name)".
std::vector<std::string> texts (const gui::OptionMenu& menu)
{
    // An enabled item named "-" also comes out as "-", so texts alone cannot tell it from a
    // separator.
    std::vector<std::string> out;
    for (const auto& item : menu.getItems())
        out.push_back (item.separator ? "-" : item.disabled ? "(" + item.text + ")" : item.text);
    return out;
}

/// The sub-menu of an item, found by its title.
const gui::OptionMenu& subMenu (const gui::OptionMenu& menu, const std::string& title)
{
    // Returns the first item that has a sub-menu and this text; an item without a sub-menu is
    // passed over even when its text matches.
    for (const auto& item : menu.getItems())
        if (item.subMenu && item.text == title)
            return *item.subMenu;
    // On a miss the test is marked failed and an empty static menu is returned, so the caller
    // keeps running and compares against no items.
    ADD_FAILURE() << "no sub-menu " << title;
    static const gui::OptionMenu none;
    return none;
}

} // namespace

TEST (PresetMenu, ListsTheCurrentFolderInRangesOf32AndTheLibrarysLists)
{
    LibraryEditorRig m ([] (auto& bank) { layOutStandardLibrary (bank, 40); });
    const gui::OptionMenu& menu = m.presetMenu();
    // Eight ranges of 32 reach preset 256 whatever the folder holds. They are followed by the
    // library lists, the preset and folder commands, the two reverts and the three screen sizes,
    // with separators between the groups.
    EXPECT_EQ (texts (menu), (std::vector<std::string> {
                                 "Preset 1-32",
                                 "Preset 33-64",
                                 "Preset 65-96",
                                 "Preset 97-128",
                                 "Preset 129-160",
                                 "Preset 161-192",
                                 "Preset 193-224",
                                 "Preset 225-256",
                                 "-",
                                 "Quick Browse",
                                 "Recently Browsed",
                                 "Save Current Preset in Favorites",
                                 "Favorites",
                                 "-",
                                 "Save Preset",
                                 "Save Preset As",
                                 "Save Preset In Folder",
                                 "Rename Preset",
                                 "Create New Preset",
                                 "Delete Preset",
                                 "Load Preset",
                                 "Default Preset",
                                 "Clear Preset",
                                 "-",
                                 "Create New Folder",
                                 "Rename Folder",
                                 "Delete Folder",
                                 "Open Explorer",
                                 "-",
                                 "Revert to Original Preset",
                                 "Revert to Edited Preset",
                                 "-",
                                 "Set To 100% Screen Size",
                                 "Set To 150% Screen Size",
                                 "Set To 200% Screen Size",
                             }));

    // 40 presets: a full first range, 8 names and 24 empty slots in the second, the rest empty.
    std::vector<std::string> first, second, empty (32, "-----");
    // An entry reads as the number, padded to three digits, then the name; the current preset gets
    // <=== appended.
    for (int i = 1; i <= 32; ++i)
        first.push_back (numbered ("%03d ", i) + numbered ("P%02d", i));
    first[0] += "<===";
    for (int i = 33; i <= 64; ++i)
        second.push_back (i <= 40 ? numbered ("%03d ", i) + numbered ("P%02d", i) : "-----");
    EXPECT_EQ (texts (subMenu (menu, "Preset 1-32")), first);
    EXPECT_EQ (texts (subMenu (menu, "Preset 33-64")), second);
    for (const char* range : { "Preset 65-96", "Preset 129-160", "Preset 225-256" })
        EXPECT_EQ (texts (subMenu (menu, range)), empty) << range;

    // Recently Browsed starts with the current preset, written as "folder : preset".
    EXPECT_EQ (texts (subMenu (menu, "Recently Browsed")), (std::vector<std::string> { "000 Introduction : P01", "-", "Clear Recent" }));
    // An empty Favorites folder gives one disabled None item.
    EXPECT_EQ (texts (subMenu (menu, "Favorites")), (std::vector<std::string> { "(None)" })) << "an empty Favorites folder";
    EXPECT_TRUE (subMenu (menu, "Quick Browse").getItems().empty()) << "Quick Browse is made when it opens";
    // The caption is the number and name of the current preset.
    EXPECT_EQ (m.presetMenu().getCaption(), "001 P01");

    // The folders come in sorted order, then a separator and the three folder commands.
    EXPECT_EQ (texts (m.folderMenu()), (std::vector<std::string> { "000 Introduction", "001 Favorites", "010 Other",
                                                                   "999 Overflow Presets", "999 Unsaved Presets", "-",
                                                                   "Create New Folder", "Rename Folder", "Delete Folder" }));
    EXPECT_EQ (m.folderMenu().getCaption(), "000 Introduction");
}

TEST (PresetMenu, AChosenPresetLoadsThroughTheAudioPathAndEmptyOrCurrentEntriesDoNothing)
{
    LibraryEditorRig m ([] (auto& bank) { layOutStandardLibrary (bank, 40); });
    // choose opens the path of sub-menus and picks its last item.
    m.rig->choose (m.presetMenu(), { "Preset 33-64", "035 P35" });
    EXPECT_EQ (m.current(), "000 Introduction/P01") << "the load waits for the audio thread";
    m.rig->play();
    EXPECT_EQ (m.current(), "000 Introduction/P35");
    EXPECT_EQ (m.presetMenu().getCaption(), "035 P35");
    // The marker moves to P35, the third item of its range.
    EXPECT_EQ (texts (subMenu (m.presetMenu(), "Preset 33-64"))[2], "035 P35<===");

    // Choosing an empty slot or the current preset requests no load.
    for (const char* entry : { "-----", "035 P35<===" })
    {
        m.rig->choose (m.presetMenu(), { "Preset 33-64", entry });
        EXPECT_FALSE (m.rig->fx().presetLoadPending()) << entry;
        m.rig->play();
        EXPECT_EQ (m.current(), "000 Introduction/P35") << entry;
    }
}

TEST (PresetMenu, AnEntryLoadsWhatTheUserSawAfterTheLibraryChanged)
{
    LibraryEditorRig m ([] (auto& bank) { layOutStandardLibrary (bank, 5); });
    m.rig->play();
    // P03 goes while the menu still shows it: P04 moves into its slot.
    fs::remove (m.bank / "000 Introduction/P03.fxp");
    // The rescan moves P04 into slot 3, while the menu still lists 004 P04 at slot 4, where P05
    // now sits.
    m.library().session().store.rescanFolder (0);
    m.rig->choose (m.presetMenu(), { "Preset 1-32", "004 P04" });
    m.rig->play();
    EXPECT_EQ (m.current(), "000 Introduction/P04") << "the preset shown, not the one in its slot now";
    // P05 goes while the menu shows it.
    fs::remove (m.bank / "000 Introduction/P05.fxp");
    m.library().session().store.rescanFolder (0);
    // After the last load the menu was rebuilt, so slot 4 now shows P05, and P05 is removed before
    // it is chosen.
    m.rig->choose (m.presetMenu(), { "Preset 1-32", "004 P05" });
    m.rig->play();
    EXPECT_EQ (m.current(), "000 Introduction/P04") << "the preset shown is gone: nothing loads";

    // A recent entry keeps its preset when the recent list changes under the menu.
    const std::string shown = texts (subMenu (m.presetMenu(), "Recently Browsed"))[0];
    ASSERT_EQ (shown, "000 Introduction : P01");
    // These calls change the recent list behind the menu so that it holds only O2, while the menu
    // still shows P01.
    m.library().session().store.loadPresetNow ("010 Other", "O2"); // no editor refresh yet
    m.library().session().store.clearRecent();
    m.library().session().store.addCurrentToRecent();
    m.rig->choose (m.presetMenu(), { "Recently Browsed", shown });
    m.rig->play();
    EXPECT_EQ (m.current(), "000 Introduction/P01");
}

TEST (PresetMenu, QuickBrowseIsMadeWhenOpenedAndLoadsFromAnyFolder)
{
    LibraryEditorRig m ([] (auto& bank) { layOutStandardLibrary (bank, 3); });
    // Nothing is built before Quick Browse opens.
    EXPECT_TRUE (subMenu (m.presetMenu(), "Quick Browse").getItems().empty());
    // Opened down to a range and left without a choice.
    m.rig->choose (m.presetMenu(), { "Quick Browse", "010 Other", "Preset 1-32" });
    const auto& quick = subMenu (m.presetMenu(), "Quick Browse");
    // Opening it builds one item per folder, five in all.
    EXPECT_EQ (quick.getNumEntries(), 5) << "every folder";
    const auto& ranges = subMenu (quick, "010 Other");
    // Each folder gets the same range titles as the main menu.
    EXPECT_EQ (texts (ranges), (std::vector<std::string> (presetmenu::kRangeTitles.begin(), presetmenu::kRangeTitles.end())));
    const auto range = texts (subMenu (ranges, "Preset 1-32"));
    EXPECT_EQ (range.size(), 32u);
    // Quick Browse numbers its entries without padding: 1 O1, 2 O2, then empty slots.
    EXPECT_EQ (range[1], "2 O2");
    EXPECT_EQ (range[2], "-----");
    EXPECT_TRUE (subMenu (quick, "000 Introduction").getItems().empty()) << "folders not opened are not made";

    m.rig->choose (m.presetMenu(), { "Quick Browse", "010 Other", "Preset 1-32", "2 O2" });
    m.rig->play();
    EXPECT_EQ (m.current(), "010 Other/O2");
}

TEST (PresetMenu, RecentlyBrowsedOffersNineteenPresetsAndClears)
{
    LibraryEditorRig m ([] (auto& bank) { layOutStandardLibrary (bank, 21); });
    // P01 is current at the start, so loading P02 to P21 makes 21 loaded presets.
    for (int i = 2; i <= 21; ++i)
        m.library().session().store.loadPresetNow ("000 Introduction", numbered ("P%02d", i));
    m.rig->play();
    // 21 presets loaded: the set keeps the last 20 in name order, the menu offers 19.
    std::vector<std::string> expected;
    // The kept set is P02 to P21, and the menu offers the first 19 of them in name order, P02 to
    // P20.
    for (int i = 2; i <= 20; ++i)
        expected.push_back ("000 Introduction : " + numbered ("P%02d", i));
    expected.insert (expected.end(), { "-", "Clear Recent" });
    EXPECT_EQ (texts (subMenu (m.presetMenu(), "Recently Browsed")), expected);

    m.rig->choose (m.presetMenu(), { "Recently Browsed", "000 Introduction : P05" });
    m.rig->play();
    EXPECT_EQ (m.current(), "000 Introduction/P05");

    // Clear Recent leaves only the separator and the command.
    m.rig->choose (m.presetMenu(), { "Recently Browsed", "Clear Recent" });
    EXPECT_EQ (texts (subMenu (m.presetMenu(), "Recently Browsed")), (std::vector<std::string> { "-", "Clear Recent" }));
}

TEST (PresetMenu, FavoritesShowNoneWhenEmptyAndLoadAFavouriteAtOnce)
{
    LibraryEditorRig m ([] (auto& bank) { layOutStandardLibrary (bank, 3); });
    // choose names None without its parentheses; the item is disabled, so nothing loads.
    m.rig->choose (m.presetMenu(), { "Favorites", "None" });
    EXPECT_EQ (m.current(), "000 Introduction/P01") << "the disabled entry cannot be chosen";

    // The current preset's file is copied into 001 Favorites under its own name.
    m.rig->choose (m.presetMenu(), { "Save Current Preset in Favorites" });
    EXPECT_TRUE (m.bank.exists ("001 Favorites/P01.fxp"));
    EXPECT_EQ (texts (subMenu (m.presetMenu(), "Favorites")), (std::vector<std::string> { "P01" }));

    m.rig->choose (m.presetMenu(), { "Preset 1-32", "003 P03" });
    m.rig->play();
    // There is no play between the choice and the check: a favourite loads at once and moves the
    // folder menu to 001 Favorites.
    m.rig->choose (m.presetMenu(), { "Favorites", "P01" });
    EXPECT_EQ (m.current(), "001 Favorites/P01") << "loaded at once, without the audio thread";
    EXPECT_EQ (m.folderMenu().getCaption(), "001 Favorites");
}

TEST (PresetMenu, NamesAreShownAsTheyAreNeverAsSeparatorsOrDisabledLines)
{
    LibraryEditorRig m ([] (auto& bank) {
        layOutStandardLibrary (bank, 1);
        // A preset named "-", one whose name starts with "-", and a folder starting with "-",
        // which sorts before the folders named with digits.
        bank.addPreset ("001 Favorites", "-", 0.5f);
        bank.addPreset ("001 Favorites", "-Glitch", 0.5f);
        bank.addPreset ("-Gx Pads", "Pad", 0.5f);
    });
    const auto& favourites = subMenu (m.presetMenu(), "Favorites");
    EXPECT_EQ (texts (favourites), (std::vector<std::string> { "-", "-Glitch" }));
    // The count of 2 matches the two presets in the folder.
    EXPECT_EQ (favourites.getNumEntries(), 2);
    EXPECT_EQ (texts (m.folderMenu())[0], "-Gx Pads");

    m.rig->choose (m.presetMenu(), { "Favorites", "-Glitch" });
    EXPECT_EQ (m.current(), "001 Favorites/-Glitch");
    // Waits out the rate limit before the folder choice.
    m.rig->idle (400);
    m.rig->choose (m.folderMenu(), { "-Gx Pads" });
    EXPECT_EQ (m.current(), "-Gx Pads/Pad");
    m.rig->choose (m.presetMenu(), { "Quick Browse" });
    // The first item of Quick Browse is the folder -Gx Pads, as a sub-menu and not a separator.
    EXPECT_EQ (texts (subMenu (m.presetMenu(), "Quick Browse"))[0], "-Gx Pads") << "an enabled sub-menu";
}

TEST (PresetMenu, EveryCommandEntryRunsItsLibraryCommand)
{
    testsupport::TempDir outside;
    struct Case
    {
        const char* entry;
        bool folderMenu;
        std::function<void (LibraryEditorRig&)> before; ///< answers for the dialogs, edits
        std::function<void (LibraryEditorRig&)> check;
    };
    // volume reads the volume parameter and edit sets it to 0.9. That differs from the 0.5 the
    // layout saves, so a change is visible.
    auto volume = [] (LibraryEditorRig& m) { return m.rig->fx().getParameter (slot::volume); };
    auto edit = [] (LibraryEditorRig& m) { m.rig->fx().setParameter (slot::volume, 0.9f); };
    // Builds a check for one screen size index. For index 1 it expects the settings to hold index
    // 1 and a single message naming 150% Screen Mode.
    auto screenSize = [] (int index) {
        return [index] (LibraryEditorRig& m) {
            EXPECT_EQ (m.rig->engine.settings().readScreenSize(), index);
            ASSERT_EQ (m.dialogs().messages().size(), 1u);
            EXPECT_NE (m.dialogs().messages()[0].find (std::to_string (100 + 50 * index) + "% Screen Mode"), std::string::npos);
        };
    };
    const Case cases[] = {
        { "Save Current Preset in Favorites", false, edit,
          [] (LibraryEditorRig& m) { EXPECT_TRUE (m.bank.exists ("001 Favorites/P01.fxp")); } },
        { "Save Preset", false, edit,
          [] (LibraryEditorRig& m) {
              // Save Preset leaves a .bk1 file next to P01 and clears the modified flag.
              EXPECT_TRUE (m.bank.exists ("000 Introduction/P01.bk1"));
              EXPECT_FALSE (m.rig->fx().isModified());
          } },
        { "Save Preset As", false, [] (LibraryEditorRig& m) { m.dialogs().answerText ("Saved As"); },
          [] (LibraryEditorRig& m) {
              EXPECT_EQ (m.current(), "000 Introduction/Saved As");
              EXPECT_EQ (m.dialogs().shown()[0].label, "Save Preset As");
          } },
        { "Save Preset In Folder", false,
          [] (LibraryEditorRig& m) {
              // The two answers are used in order: first the folder path, then the preset name.
              m.dialogs().answerText (m.bank.path() + "010 Other");
              m.dialogs().answerText ("Put Here");
          },
          [] (LibraryEditorRig& m) { EXPECT_TRUE (m.bank.exists ("010 Other/Put Here.fxp")); } },
        { "Rename Preset", false, [] (LibraryEditorRig& m) { m.dialogs().answerText ("Renamed"); },
          [] (LibraryEditorRig& m) {
              EXPECT_EQ (m.current(), "000 Introduction/Renamed");
              // Renaming leaves the old file behind as P01.~fx.
              EXPECT_TRUE (m.bank.exists ("000 Introduction/P01.~fx"));
          } },
        { "Create New Preset", false, [] (LibraryEditorRig& m) { m.dialogs().answerText ("Fresh"); },
          [] (LibraryEditorRig& m) { EXPECT_EQ (m.current(), "000 Introduction/Fresh"); } },
        { "Delete Preset", false, [] (LibraryEditorRig& m) { m.dialogs().answer (sys::Answer::yes); },
          [] (LibraryEditorRig& m) {
              EXPECT_TRUE (m.bank.exists ("000 Introduction/P01.~fx"));
              // After the delete, the next preset, P02, is current.
              EXPECT_EQ (m.current(), "000 Introduction/P02");
          } },
        { "Load Preset", false,
          [&outside] (LibraryEditorRig& m) {
              // Makes a preset in another bank and copies it to a file outside this library;
              // loading that file adds it to 999 Unsaved Presets.
              presettest::BankFolder elsewhere;
              const fs::path file = outside.path() / "Outside.fxp";
              fs::copy_file (elsewhere.addPreset ("x", "Outside", 0.2f), file);
              m.dialogs().answerText (file.string());
          },
          [] (LibraryEditorRig& m) { EXPECT_TRUE (m.bank.exists ("999 Unsaved Presets/Outside.fxp")); } },
        { "Default Preset", false, nullptr, [] (LibraryEditorRig& m) { EXPECT_EQ (m.current(), "000 Introduction/Default"); } },
        { "Clear Preset", false, edit,
          [volume] (LibraryEditorRig& m) {
              // Clear sets the default program's volume and still counts as an edit.
              EXPECT_FLOAT_EQ (volume (m), kelvor::makeDefaultProgram().values[slot::volume]);
              EXPECT_TRUE (m.rig->fx().isModified());
          } },
        { "Create New Folder", false, [] (LibraryEditorRig& m) { m.dialogs().answerText ("020 Made Here"); },
          [] (LibraryEditorRig& m) {
              EXPECT_TRUE (m.bank.exists ("020 Made Here/Default.fxp"));
              // 020 sorts after 000, 001 and 010, so the new folder is the fourth item.
              EXPECT_EQ (texts (m.folderMenu())[3], "020 Made Here") << "the folder menu follows";
          } },
        { "Rename Folder", false, [] (LibraryEditorRig& m) { m.dialogs().answerText ("005 Renamed"); },
          [] (LibraryEditorRig& m) {
              EXPECT_EQ (m.current(), "005 Renamed/P01");
              // The old folder is kept as ~000 Introduction.
              EXPECT_TRUE (m.bank.exists ("~000 Introduction"));
          } },
        { "Delete Folder", false, [] (LibraryEditorRig& m) { m.dialogs().answer (sys::Answer::yes); },
          [] (LibraryEditorRig& m) { EXPECT_TRUE (m.bank.exists ("~000 Introduction")); } },
        { "Open Explorer", false, nullptr,
          [] (LibraryEditorRig& m) { EXPECT_EQ (m.rig->engine.openedFolders, std::vector<std::string> { m.bank.path() }); } },
        { "Revert to Original Preset", false, edit, [volume] (LibraryEditorRig& m) { EXPECT_FLOAT_EQ (volume (m), 0.5f); } },
        { "Revert to Edited Preset", false,
          [edit] (LibraryEditorRig& m) {
              // Edits the volume to 0.9, then reverts to the original through the library
              // commands; the menu entry must bring 0.9 back.
              edit (m);
              m.library().session().commands.revertToOriginal();
          },
          [volume] (LibraryEditorRig& m) { EXPECT_FLOAT_EQ (volume (m), 0.9f); } },
        { "Set To 100% Screen Size", false, [] (LibraryEditorRig& m) { m.rig->engine.settings().setScreenSize (2); }, screenSize (0) },
        { "Set To 150% Screen Size", false, nullptr, screenSize (1) },
        { "Set To 200% Screen Size", false, nullptr, screenSize (2) },
        { "Create New Folder", true, [] (LibraryEditorRig& m) { m.dialogs().answerText ("020 Made Here"); },
          [] (LibraryEditorRig& m) { EXPECT_TRUE (m.bank.exists ("020 Made Here/Default.fxp")); } },
        { "Rename Folder", true, [] (LibraryEditorRig& m) { m.dialogs().answerText ("005 Renamed"); },
          [] (LibraryEditorRig& m) { EXPECT_EQ (m.current(), "005 Renamed/P01"); } },
        { "Delete Folder", true, [] (LibraryEditorRig& m) { m.dialogs().answer (sys::Answer::yes); },
          [] (LibraryEditorRig& m) { EXPECT_TRUE (m.bank.exists ("~000 Introduction")); } },
    };
    // Each case runs on a fresh library with three presets, so no case sees the files or settings
    // of the one before it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE (std::string (c.entry) + (c.folderMenu ? " (folder menu)" : ""));
        LibraryEditorRig m ([] (auto& bank) { layOutStandardLibrary (bank, 3); });
        // The log is emptied before the case, so its checks see only this case's messages.
        m.dialogs().clearLog();
        if (c.before)
            c.before (m);
        m.rig->choose (c.folderMenu ? m.folderMenu() : m.presetMenu(), { c.entry });
        // play lets any load requested through the audio thread finish before the check.
        m.rig->play();
        c.check (m);
    }
}

TEST (FolderMenu, AFolderIsChosenByItsPlaceNotItsText)
{
    LibraryEditorRig m ([] (auto& bank) {
        layOutStandardLibrary (bank, 2);
        // A folder whose name equals a folder command.
        bank.addPreset ("Delete Folder", "Kept", 0.5f);
    });
    // The folder named like the command comes first in the menu.
    m.rig->choose (m.folderMenu(), { "Delete Folder" });
    // The folder items come before the separator and the commands, so the first item with this
    // text is the folder, which loads and asks no question.
    EXPECT_EQ (m.current(), "Delete Folder/Kept");
    EXPECT_TRUE (m.dialogs().messages().empty()) << "no question: nothing is deleted";
    EXPECT_TRUE (m.bank.exists ("Delete Folder/Kept.fxp"));
    EXPECT_EQ (m.folderMenu().getCaption(), "Delete Folder");
}

TEST (PresetMenu, ArrowZonesStepThePresetAndTheMiddleOpensTheMenu)
{
    LibraryEditorRig m ([] (auto& bank) { layOutStandardLibrary (bank, 5); });
    // The clicks land at the vertical middle of the menu, at set distances from its right edge.
    const gui::Rect r = m.presetMenu().getRect();
    const int y = r.top + r.height() / 2;
    struct Case
    {
        int fromRightEdge;
        const char* current;
        bool opens;
    };
    // At 100 % the arrow bitmap is 16 pixels wide.
    for (const Case c : { Case { 10, "000 Introduction/P02", false }, Case { 10, "000 Introduction/P03", false },
                          Case { 20, "000 Introduction/P02", false }, Case { 40, "000 Introduction/P02", true } })
    {
        SCOPED_TRACE (c.fromRightEdge);
        const int popups = m.rig->window->popupCount();
        // The rate limit is waited out before each click.
        m.wait();
        // With a 16-pixel arrow at 100 %, a click 10 pixels from the right edge hits the next
        // arrow, 20 pixels hits the previous arrow, and 40 pixels hits the text, which opens the
        // menu.
        m.rig->window->click ({ r.right - c.fromRightEdge, y });
        m.rig->play();
        EXPECT_EQ (m.current(), c.current);
        EXPECT_EQ (m.rig->window->popupCount(), popups + (c.opens ? 1 : 0));
    }

    // The folder menu's arrows are at its left end.
    const gui::Rect f = m.folderMenu().getRect();
    m.wait();
    // A click 20 pixels from the left steps to the next folder and one at 10 pixels steps back;
    // folder steps need no play.
    m.rig->window->click ({ f.left + 20, f.top + f.height() / 2 });
    EXPECT_EQ (m.current(), "001 Favorites/Default") << "the next folder (an empty one gets \"Default\")";
    m.wait();
    m.rig->window->click ({ f.left + 10, f.top + f.height() / 2 });
    EXPECT_EQ (m.current(), "000 Introduction/P01");
}

TEST (PresetMenu, TheWheelStepsPresetsAndFoldersRateLimited)
{
    LibraryEditorRig m ([] (auto& bank) { layOutStandardLibrary (bank, 5); });
    // The wheel notches go to the middle of each menu.
    const gui::Point preset = EditorRig::centreOf (m.presetMenu());
    const gui::Point folder = EditorRig::centreOf (m.folderMenu());
    m.wait();
    m.rig->window->wheel (preset, -1.0f);
    m.rig->play();
    EXPECT_EQ (m.current(), "000 Introduction/P02") << "down: the next preset";
    m.rig->window->wheel (preset, -1.0f);
    m.rig->play();
    EXPECT_EQ (m.current(), "000 Introduction/P02") << "within 333 ms of the last step";
    m.wait();
    m.rig->window->wheel (preset, 1.0f);
    m.rig->play();
    EXPECT_EQ (m.current(), "000 Introduction/P01") << "up: the previous preset";
    m.wait();
    // The folder wheel steps without play.
    m.rig->window->wheel (folder, -1.0f);
    EXPECT_EQ (m.current(), "001 Favorites/Default");
    m.wait();
    m.rig->window->wheel (folder, 1.0f);
    EXPECT_EQ (m.current(), "000 Introduction/P01");
}
