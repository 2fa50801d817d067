// The manager screen on libraries in temporary bank folders: its three lists
// (geometry, scrolling, selection, stars, date order, search), the seventeen
// buttons through the scripted dialogs, and the keys and wheel over it.

#include "LibraryEditorRig.h"

#include "core/settings/SettingsNames.h"
#include "gui/TextEdit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>
#include <set>
#include <sstream>

using namespace editortest;
using kelvor::Role;
namespace list = skin::list;

namespace
{
/// The editor on "000 Introduction" with P01 … P<count>, showing the manager screen.
struct ManagerRig : LibraryEditorRig
{
    // Lays out the standard library with count presets, then runs more on the same bank if it is
    // given, so extra folders and presets join the five standard folders.
    explicit ManagerRig (int count = 40, const std::function<void (presettest::BankFolder&)>& more = {}, int scaleIndex = 0)
        : LibraryEditorRig (
              [count, more] (auto& bank) {
                  layOutStandardLibrary (bank, count);
                  if (more)
                      more (bank);
              },
              scaleIndex),
          scale (std::size_t (scaleIndex))
    {
        // The pointer is moved over the window and the manager button is clicked, so every test
        // starts on the manager screen; the idle lets the switch take effect.
        rig->window->mouseMove ({ 400, 300 });
        rig->click (*rig->view (Role::manager));
        rig->idle();
    }

    const kelvor::EditorScreens& screens() const { return rig->screens(); }
    kelvor::PresetBrowser& browser() const { return *rig->editor->presetBrowser(); }
    kelvor::TPresetManager& presets() const { return *screens().presetList; }
    kelvor::TFindManager& results() const { return *screens().findList; }
    kelvor::TBankManager& folders() const { return *screens().folderList; }

    /// The middle of an entry's text in a column list, counted from the first entry shown.
    gui::Point entryPoint (const kelvor::TColumnList& l, int entry, int rows) const
    {
        // Entries fill each column from top to bottom. With 17 rows, entry 20 gives column 20 / 17
        // = 1 and row 20 % 17 = 3, so the point is 40 pixels into the second column and 8 pixels
        // into its fourth row.
        const gui::Rect& r = l.getRect();
        const auto column = std::size_t (entry / rows);
        return { r.left + list::columnX[scale][column] + 40, r.top + (entry % rows) * list::rowHeight[scale] + 8 };
    }
    /// The star of an entry of the preset list.
    gui::Point starPoint (int entry) const
    {
        // The point is half a star zone in from the column's right edge, inside the zone where a
        // click toggles the star instead of loading.
        const gui::Rect& r = presets().getRect();
        const auto column = std::size_t (entry / list::presetRows);
        return { r.left + list::columnX[scale][column] + list::columnWidth[scale][column] - list::starZone[scale] / 2,
                 r.top + (entry % list::presetRows) * list::rowHeight[scale] + 8 };
    }
    gui::Point folderPoint (int folder) const
    {
        const gui::Rect& r = folders().getRect();
        // Folder rows form a single column. The folder index counts from the first row shown, so
        // after scrolling the same index hits another folder.
        return { r.left + 30, r.top + folder * list::rowHeight[scale] + 8 };
    }
    void clickPreset (int entry, gui::Buttons buttons = gui::mouse::left)
    {
        rig->window->click (entryPoint (presets(), entry, list::presetRows), buttons);
    }
    /// The names of the selected presets.
    std::set<std::string> selected() const
    {
        // Only preset names are kept, so equal names selected in two folders count once.
        auto session = library().session();
        std::set<std::string> names;
        for (const auto& key : session.store.selectionDisplay())
            names.insert (key.preset);
        return names;
    }
    /// Lets a requested load take effect and the editor see it.
    void settle()
    {
        // A load requested from the editor waits for the audio thread, so play must come before
        // idle; without it current() still names the old preset.
        rig->play();
        rig->idle();
    }
    /// Clicks a manager button by its name.
    void button (std::string_view name)
    {
        // The name must match exactly, including a trailing space as in "Un-Select All ". An
        // unknown name clicks nothing, and a test sees that only through its later checks.
        for (std::size_t i = 0; i < skin::managerButtonNames.size(); ++i)
            if (skin::managerButtonNames[i] == name)
                rig->click (*screens().managerButtons[i]);
        rig->idle();
    }
    void setSwitch (Role role, bool on)
    {
        // A value of 0.5 or more counts as on, and the switch is clicked only when it differs from
        // the wish, so asking for the state it already has changes nothing. If the view is not a
        // switch, the ASSERT fails and leaves this helper early.
        auto* s = dynamic_cast<kelvor::TOnOff*> (rig->view (role));
        ASSERT_NE (s, nullptr);
        if ((s->getValue() >= 0.5f) != on)
            rig->click (*s);
        rig->idle();
    }
    // A view counts as shown when it is attached to a frame; a null view is never shown.
    bool shown (const gui::View* v) const { return v != nullptr && v->getFrame() != nullptr; }

    // Index 0, 1 or 2 into the per-scale geometry tables of skin::list.
    const std::size_t scale;
};

std::set<std::string> names (std::initializer_list<const char*> list) { return { list.begin(), list.end() }; }

/// Ages that put "000 Introduction"'s P01 … P10 in reverse date order (P10 newest).
void reverseDates (presettest::BankFolder& bank)
{
    // P01 gets age 1000 and P10 gets age 100, so the higher the number, the newer the preset.
    for (int i = 1; i <= 10; ++i)
        presettest::BankFolder::setAge (bank / "000 Introduction" / (numbered ("P%02d", i) + ".fxp"), (11 - i) * 100);
}
} // namespace

TEST (ManagerScreen, ManagerTogglesTheScreensAndTheRadiosSwitchTheLowerArea)
{
    ManagerRig m;
    ASSERT_EQ (m.rig->editor->screen(), kelvor::uEditor::Screen::manager);
    // In list mode the preset list, the folder list and the star switch are on screen, while the
    // result list and the search field are not.
    EXPECT_TRUE (m.shown (&m.presets()) && m.shown (&m.folders()) && m.shown (m.screens().starSwitch));
    EXPECT_FALSE (m.shown (&m.results()) || m.shown (m.screens().searchField));
    for (const gui::KickButton* b : m.screens().managerButtons)
        EXPECT_TRUE (m.shown (b));
    m.rig->hover (*m.screens().managerButtons[1]);
    EXPECT_EQ (m.screens().managerButtons[1]->getTooltipText(), "Un-Select All  : ");
    m.rig->hover (*m.screens().listModeRadio);
    EXPECT_EQ (m.screens().listModeRadio->getTooltipText(), "Selected Preset Screen : Select Preset Manager Screen");
    m.rig->hover (m.folders());
    EXPECT_EQ (m.folders().getTooltipText(), "Bank Manager Display : ");

    // The find radio swaps the lower area: the results and the search field come in, and the
    // preset list and star switch go out. Meanwhile the list radio reads 0.
    m.rig->click (*m.screens().findModeRadio);
    EXPECT_TRUE (m.shown (&m.results()) && m.shown (m.screens().searchField));
    EXPECT_FALSE (m.shown (&m.presets()) || m.shown (m.screens().starSwitch));
    EXPECT_EQ (m.screens().searchField->getText(), "Search");
    EXPECT_EQ (m.screens().listModeRadio->getValue(), 0.0f);

    m.rig->click (*m.rig->view (Role::manager));
    EXPECT_EQ (m.rig->editor->screen(), kelvor::uEditor::Screen::front);
    // Reopening starts on the front screen and enters the manager in list mode.
    m.rig->close();
    m.rig->open();
    m.rig->click (*m.rig->view (Role::manager));
    // After reopening, the manager shows the preset list again, even though the find radio was the
    // last one chosen.
    EXPECT_TRUE (m.shown (m.screens().presetList));
}

TEST (ManagerScreen, ThePresetListScrollsByColumnsOnlyBeyond51Presets)
{
    for (const int count : { 51, 52, 120 })
    {
        ManagerRig m (count);
        kelvor::TPresetManager& l = m.presets();
        // 51 presets fill the three columns shown, so the scroll range is count - 51: 0, 1 and 69
        // for the three counts.
        const int maximum = std::max (count - 51, 0);
        EXPECT_EQ (l.maximum(), maximum) << count;
        const gui::Rect& r = l.getRect();
        const gui::Point stripEnd { r.right - 2, r.bottom - 2 };
        // A shift-click at the right end of the strip jumps straight to the end of the range.
        m.rig->window->click (stripEnd, gui::mouse::left | gui::mouse::shift);
        EXPECT_EQ (l.scrollPosition(), maximum) << count;
        // The first entry shown is the position rounded down to whole columns of 17. For 120
        // presets, position 69 gives 68; for 52 presets, position 1 gives 0.
        EXPECT_EQ (l.firstShown(), maximum / 17 * 17) << count;
        // With no range the thumb stays at 1; otherwise it rests against the right end of the
        // strip.
        if (maximum == 0)
            EXPECT_EQ (l.thumbLeft(), 1);
        else
            EXPECT_EQ (l.thumbLeft(), 1 + r.width() - list::scrollStripThumb[0] - 1) << count;
        // A shift-click at the left end returns to the start.
        m.rig->window->click ({ r.left + 3, r.bottom - 2 }, gui::mouse::left | gui::mouse::shift);
        EXPECT_EQ (l.scrollPosition(), 0);
    }
}

TEST (ManagerScreen, ClicksHitTheirEntryStarAndFolderAtEveryScale)
{
    for (const int scale : { 0, 1, 2 })
    {
        // 80 presets at each scale, so every click point comes from that scale's tables.
        ManagerRig m (80, {}, scale);
        m.clickPreset (20); // column 2, row 4
        m.settle();
        EXPECT_EQ (m.current(), "000 Introduction/P21") << "scale " << scale;
        // Entry 37 is P38, in the third column at row 3.
        m.rig->window->click (m.starPoint (37));
        EXPECT_TRUE (m.browser().snapshot().presets[37].starred) << "scale " << scale;
        m.clickPreset (67, gui::mouse::left | gui::mouse::control); // the last row of the last column
        EXPECT_EQ (m.selected(), names ({ "P21", "P68" })) << "scale " << scale;
        const gui::Rect& r = m.presets().getRect();
        // 80 - 51 = 29 is the end of the range for 80 presets.
        m.rig->window->click ({ r.right - 2, r.bottom - 2 }, gui::mouse::left | gui::mouse::shift);
        EXPECT_EQ (m.presets().scrollPosition(), 80 - 51) << "scale " << scale;
        // folderPoint (2) is the third folder row, 010 Other in the sorted list 000, 001, 010,
        // 999, 999. A folder click loads the folder's first preset.
        m.rig->window->click (m.folderPoint (2));
        m.settle();
        EXPECT_EQ (m.current(), "010 Other/O1") << "scale " << scale;
    }
}

TEST (ManagerScreen, ControlAndShiftClicksSelectAndAPlainClickLoads)
{
    ManagerRig m;
    // Before any click, the selection is the current preset.
    EXPECT_EQ (m.selected(), names ({ "P01" }));
    m.clickPreset (4, gui::mouse::left | gui::mouse::control);
    EXPECT_EQ (m.selected(), names ({ "P01", "P05" }));
    m.clickPreset (4, gui::mouse::left | gui::mouse::control);
    EXPECT_EQ (m.selected(), names ({ "P01" })) << "control-clicked twice: as before";

    // A plain click loads entry 10, which is P11, and the selection becomes just that preset.
    m.clickPreset (10);
    m.settle();
    EXPECT_EQ (m.current(), "000 Introduction/P11");
    EXPECT_EQ (m.selected(), names ({ "P11" }));
    // The shift-click runs from entry 3 to entry 10, the loaded one, with both ends included: P04
    // to P11. anchor() then holds the clicked entry and end() the loaded one.
    m.clickPreset (3, gui::mouse::left | gui::mouse::shift);
    EXPECT_EQ (m.selected(), names ({ "P04", "P05", "P06", "P07", "P08", "P09", "P10", "P11" }));
    EXPECT_EQ (m.presets().anchor(), 3);
    EXPECT_EQ (m.presets().end(), 10);
    m.settle();
    EXPECT_EQ (m.current(), "000 Introduction/P11") << "a shift-click loads nothing";
}

TEST (ManagerScreen, ShiftClickInStarredOnlyModeSelectsTheStarredPresetsBetween)
{
    ManagerRig m;
    // Entries 2, 6, 11 and 19 are P03, P07, P12 and P20, the four presets the starred-only list
    // will show, in that order.
    for (const int entry : { 2, 6, 11, 19 })
        m.rig->window->click (m.starPoint (entry));
    m.clickPreset (30); // an anchor far beyond the starred list's end
    m.settle();
    // Starred-only mode shows a new four-entry list, so the old anchor at entry 30 is not carried
    // over.
    m.setSwitch (Role::starSwitch, true);
    EXPECT_TRUE (m.browser().starredOnly);
    m.clickPreset (2, gui::mouse::left | gui::mouse::shift);
    EXPECT_TRUE (m.selected().empty()) << "a new list: the first shift-click sets the anchor";
    m.clickPreset (0); // P03
    m.settle();
    // This selects entries 0 to 2 of the starred list: P03, P07 and P12.
    m.clickPreset (2, gui::mouse::left | gui::mouse::shift);
    EXPECT_EQ (m.selected(), names ({ "P03", "P07", "P12" }));
    m.clickPreset (3, gui::mouse::left | gui::mouse::control);
    EXPECT_EQ (m.selected(), names ({ "P03", "P07", "P12", "P20" }));
    m.clickPreset (7, gui::mouse::left | gui::mouse::shift);
    EXPECT_EQ (m.selected(), names ({ "P03", "P07", "P12", "P20" })) << "below the last starred preset: no entry, nothing changes";

    // The list shrinks under the anchor: P20, the anchor, loses its star.
    m.clickPreset (3); // P20
    m.settle();
    // Unstarring P20 leaves three entries, so the anchor at entry 3 now lies past the end.
    m.rig->window->click (m.starPoint (3));
    ASSERT_EQ (m.browser().shownSlots().size(), 3u);
    // From entry 1 the range reaches only entry 2, the new last entry, which gives P07 and P12.
    m.clickPreset (1, gui::mouse::left | gui::mouse::shift);
    EXPECT_EQ (m.selected(), names ({ "P07", "P12" }));
}

TEST (ManagerScreen, AStarClickDoesNotLoadAndTheStarSurvivesARestart)
{
    ManagerRig m;
    // Entry 5 is P06.
    m.rig->window->click (m.starPoint (5));
    m.settle();
    EXPECT_EQ (m.current(), "000 Introduction/P01");
    EXPECT_TRUE (m.browser().snapshot().presets[5].starred);
    // The stars are stored in Star.txt in the bank folder, and the file names the starred preset.
    std::ifstream in (m.bank / "Star.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE (text.str().find ("P06"), std::string::npos) << text.str();

    // Another instance on the same library finds the star.
    EditorRig second (0, true, [&] (kelvor::SettingsStore& s) { s.writeText (kelvor::settings::kBankFolderDir, m.bank.path()); });
    // The second rig has the same bank folder setting, so its library reads the stars from disk.
    auto session = second.fx().presetLibrary().session();
    EXPECT_TRUE (session.store.isStarred ("000 Introduction", "P06"));
    EXPECT_FALSE (session.store.isStarred ("000 Introduction", "P05"));
}

TEST (ManagerScreen, DateOrderListsNewestFirstAShiftClickLoadsAndAFolderClickEndsIt)
{
    ManagerRig m (10, reverseDates);
    m.setSwitch (Role::dateOrderSwitch, true);
    ASSERT_TRUE (m.browser().dateOrder);
    // Slot 9 holds P10.
    EXPECT_EQ (m.browser().shownSlots().front(), 9) << "P10 is the newest";
    // In date order a shift-click loads: entry 2 is P08, the third newest.
    m.clickPreset (2, gui::mouse::left | gui::mouse::shift);
    m.settle();
    EXPECT_EQ (m.current(), "000 Introduction/P08");

    // Down is the next older preset.
    m.wait();
    m.rig->window->key (gui::KeyCode { 0, gui::vkDown, 0 });
    m.settle();
    EXPECT_EQ (m.current(), "000 Introduction/P07");

    // "010 Other" is the folder list's fifth row (000, 001, 010, 999, 999).
    m.rig->window->click (m.folderPoint (2));
    m.settle();
    EXPECT_EQ (m.current(), "010 Other/O1");
    // Leaving the folder ends date order and turns its switch off.
    EXPECT_FALSE (m.browser().dateOrder);
    EXPECT_EQ (m.screens().dateOrderSwitch->getValue(), 0.0f);
}

TEST (ManagerScreen, SearchTintsFoldersWithHitsAndLoadsOnlyResultsThatExist)
{
    ManagerRig m;
    m.rig->click (*m.screens().findModeRadio);
    // The scripted dialog answers the next text question, which the find button asks.
    m.dialogs().answerText ("O1");
    m.rig->click (*m.rig->view (Role::findButton));
    m.rig->idle();
    ASSERT_EQ (m.browser().snapshot().results.size(), 1u);
    EXPECT_EQ (m.screens().searchField->getText(), "O1");

    // The folder row of "010 Other" is tinted, the others are not.
    m.rig->window->render();
    const gui::Rect& r = m.folders().getRect();
    // 16 is the row height at scale 0. Folder 1 is 001 Favorites and folder 2 is 010 Other.
    const auto rowPixel = [&] (int folder) { return m.rig->window->pixel (r.left + 1, r.top + folder * 16 + 8); };
    const gui::Color other = rowPixel (1), hit = rowPixel (2);
    // Only the colour channels are compared.
    EXPECT_NE (std::tie (other.r, other.g, other.b), std::tie (hit.r, hit.g, hit.b));
    // There is one flag per folder in list order, and only 010 Other holds O1.
    EXPECT_EQ (m.browser().snapshot().folderHasResult, (std::vector<bool> { false, false, true, false, false }));

    // A click below the only result loads nothing.
    m.rig->window->click (m.entryPoint (m.results(), 5, list::resultRows));
    m.settle();
    EXPECT_EQ (m.current(), "000 Introduction/P01");
    m.rig->window->click (m.entryPoint (m.results(), 0, list::resultRows));
    m.settle();
    EXPECT_EQ (m.current(), "010 Other/O1");

    m.rig->click (*m.rig->view (Role::clearButton));
    EXPECT_TRUE (m.browser().snapshot().results.empty());
    EXPECT_EQ (m.screens().searchField->getText(), "");

    // Typed into the field: searched when the edit ends.
    m.rig->click (*m.screens().searchField);
    // P10 to P19 contain "P1" and P01 does not, which gives ten results.
    m.rig->window->type ("P1");
    // Return ends the edit and runs the search.
    m.rig->window->key (gui::KeyCode { 0, gui::vkReturn, 0 });
    EXPECT_EQ (m.browser().snapshot().results.size(), 10u); // P10 … P19
}

TEST (ManagerScreen, ButtonsCopyCutPasteDeleteRenameAndMakeFolders)
{
    ManagerRig m (5);
    // Copy P02 (one preset selected: the current one) and paste it into its own folder: "P02_2".
    m.clickPreset (1);
    m.settle();
    m.button ("Copy Presets");
    // Pasting into the folder that already holds the name adds _2.
    m.button ("Paste Presets");
    EXPECT_TRUE (m.bank.exists ("000 Introduction/P02_2.fxp"));
    EXPECT_EQ (m.browser().snapshot().presets.size(), 6u) << "the list shows the pasted preset";

    // Cut P03 and paste it into "010 Other".
    m.clickPreset (3); // P03, after P02_2
    m.settle();
    m.button ("Cut Presets");
    m.rig->window->click (m.folderPoint (2));
    m.settle();
    m.button ("Paste Presets");
    // A cut file moves on paste: the new copy exists and the old file is gone.
    EXPECT_TRUE (m.bank.exists ("010 Other/P03.fxp"));
    EXPECT_FALSE (m.bank.exists ("000 Introduction/P03.fxp"));

    // Delete O2 and P03 after the question; O1 stays current.
    m.button ("Un-Select All ");
    EXPECT_TRUE (m.selected().empty());
    // 010 Other now lists O1, O2 and P03, so entries 1 and 2 are O2 and P03.
    m.clickPreset (1, gui::mouse::left | gui::mouse::control);
    m.clickPreset (2, gui::mouse::left | gui::mouse::control);
    ASSERT_EQ (m.selected(), names ({ "O2", "P03" }));
    // The answer is queued before the button is clicked; the button then asks the question.
    m.dialogs().answer (sys::Answer::yes);
    m.button ("Delete Presets");
    EXPECT_EQ (m.dialogs().messages().back(), "Do you want to delete the selected presets ?");
    EXPECT_FALSE (m.bank.exists ("010 Other/O2.fxp"));
    EXPECT_FALSE (m.bank.exists ("010 Other/P03.fxp"));
    EXPECT_EQ (m.browser().snapshot().presets.size(), 1u);

    // Rename the current preset, make a folder.
    m.dialogs().answerText ("Renamed");
    // O1 is the current preset and the only one left, and it is the preset that gets the new name.
    m.button ("Rename Presets");
    m.settle();
    EXPECT_EQ (m.current(), "010 Other/Renamed");
    m.dialogs().answerText ("020 Made Here");
    m.button ("New Folder");
    m.settle();
    EXPECT_TRUE (std::filesystem::is_directory (m.bank / "020 Made Here"));
    const auto& folders = m.browser().snapshot().folders;
    EXPECT_NE (std::find (folders.begin(), folders.end(), "020 Made Here"), folders.end());

    m.button ("Select All");
    // Select All selects every preset of the list, which is one here.
    EXPECT_EQ (m.selected().size(), m.browser().snapshot().presets.size());
}

TEST (ManagerScreen, ArrowsStepByAColumnOfTheListShown)
{
    // 90 presets make the preset list scroll, and 020 Pads with 20 presets feeds the result list.
    ManagerRig m (90, [] (presettest::BankFolder& bank) {
        for (int i = 1; i <= 20; ++i)
            bank.addPreset ("020 Pads", numbered ("Pad %02d", i));
    });
    m.wait();
    // Right steps one column of 17 entries: from P01 to P18.
    m.rig->window->key (gui::KeyCode { 0, gui::vkRight, 0 });
    m.settle();
    EXPECT_EQ (m.current(), "000 Introduction/P18") << "17 in the preset list";
    m.wait();
    m.rig->window->key (gui::KeyCode { 0, gui::vkRight, 0 });
    m.rig->window->key (gui::KeyCode { 0, gui::vkRight, 0 });
    m.settle();
    EXPECT_EQ (m.current(), "000 Introduction/P35") << "twice within 333 ms: one step";
    EXPECT_EQ (m.presets().firstShown(), 0) << "P35 is in the third column: no scrolling";
    // P52 (entry 51) and P69 (entry 68) lie in the fourth and fifth columns, beyond the three
    // shown.
    for (const char* after : { "000 Introduction/P52", "000 Introduction/P69" })
    {
        m.wait();
        m.rig->window->key (gui::KeyCode { 0, gui::vkRight, 0 });
        m.settle();
        EXPECT_EQ (m.current(), after);
    }
    // The render applies the scroll. The range ends at 90 - 51 = 39, which rounds down to 34, so
    // entry 68 shows in the third column.
    m.rig->window->render();
    EXPECT_EQ (m.presets().firstShown(), 34) << "P69 was out of sight: the list scrolls to its column, at most to 39";

    m.rig->click (*m.screens().findModeRadio);
    m.dialogs().answerText ("P");
    m.rig->click (*m.rig->view (Role::findButton)); // one letter finds nothing
    EXPECT_TRUE (m.browser().snapshot().results.empty());
    m.dialogs().answerText ("Pad");
    m.rig->click (*m.rig->view (Role::findButton));
    m.rig->idle();
    ASSERT_EQ (m.browser().snapshot().results.size(), 20u);
    // Result entry 1 is Pad 02.
    m.rig->window->click (m.entryPoint (m.results(), 1, list::resultRows));
    m.settle();
    ASSERT_EQ (m.current(), "020 Pads/Pad 02");
    struct Step
    {
        std::function<void()> act;
        const char* after;
    };
    // Right and Left move 15 result entries: Pad 03 at entry 2 goes to Pad 18 at entry 17, and Pad
    // 19 at entry 18 goes back to Pad 04. A step past the last result does nothing, and one wheel
    // notch down moves one entry.
    const Step steps[] = {
        { [&] { m.rig->window->key (gui::KeyCode { 0, gui::vkDown, 0 }); }, "020 Pads/Pad 03" },
        { [&] { m.rig->window->key (gui::KeyCode { 0, gui::vkRight, 0 }); }, "020 Pads/Pad 18" },
        { [&] { m.rig->window->key (gui::KeyCode { 0, gui::vkRight, 0 }); }, "020 Pads/Pad 18" }, // beyond the last result
        { [&] { m.rig->window->wheel (m.entryPoint (m.results(), 0, list::resultRows), -1.0f); }, "020 Pads/Pad 19" },
        { [&] { m.rig->window->key (gui::KeyCode { 0, gui::vkLeft, 0 }); }, "020 Pads/Pad 04" },
    };
    for (const Step& step : steps)
    {
        // Each step first waits out the rate limit, so no step is swallowed by the one before it.
        m.wait();
        step.act();
        m.settle();
        EXPECT_EQ (m.current(), step.after);
    }
}

TEST (ManagerScreen, TheWheelOverTheFoldersIsRateLimitedAndTheSearchFieldKeepsTheKeys)
{
    ManagerRig m;
    m.wait();
    // The first folder row; the wheel steps from whichever folder is current.
    const gui::Point overFolders = m.folderPoint (0);
    // A notch down moves to the next folder. 001 Favorites is empty, so it gets Default.
    m.rig->window->wheel (overFolders, -1.0f);
    m.rig->window->wheel (overFolders, -1.0f);
    m.settle();
    EXPECT_EQ (m.current(), "001 Favorites/Default") << "two notches within 333 ms: one folder";
    m.wait();
    // A notch up goes back to 000 Introduction at P01.
    m.rig->window->wheel (overFolders, 1.0f);
    m.settle();
    EXPECT_EQ (m.current(), "000 Introduction/P01");

    m.rig->click (*m.screens().findModeRadio);
    m.rig->click (*m.screens().searchField);
    ASSERT_TRUE (m.screens().searchField->isEditing());
    m.wait();
    // While the search field is editing, both a key press and a held key stay in the field.
    m.rig->window->key (gui::KeyCode { 0, gui::vkDown, 0 });
    m.rig->window->setKeyDown (gui::vkDown, true);
    m.rig->idle();
    m.rig->window->setKeyDown (gui::vkDown, false);
    m.settle();
    EXPECT_EQ (m.current(), "000 Introduction/P01") << "typing in the field steps no preset";
}

TEST (ManagerScreen, DrawingNeverWaitsForTheLibraryAndCatchesUpWhenItIsFree)
{
    ManagerRig m;
    // held tells the test thread that the holder owns the session, and release lets the holder go.
    std::promise<void> held, release;
    std::atomic<bool> released { false };
    // Another thread holds the library and changes it, as the worker does
    // while it reads a file or a message waits for the user.
    std::thread holder ([&] {
        auto session = m.library().session();
        // Stars entry 3 of the current folder while the session is held.
        session.store.toggleStar (session.store.currentFolderIndex(), 3);
        held.set_value();
        // The hold lasts at most 5 seconds. An idle or render that blocked on the library would
        // return only after that, with released already true, and the check below would fail.
        release.get_future().wait_for (std::chrono::seconds (5));
        released = true;
    });
    held.get_future().wait();
    // Several idles and a render run while the library is held, and each must use the last
    // snapshot.
    for (int i = 0; i < 3; ++i)
        m.rig->idle();
    m.rig->window->render();
    EXPECT_FALSE (released) << "the idle and the drawing waited for the library";
    EXPECT_FALSE (m.browser().snapshot().presets[3].starred) << "the last snapshot is shown meanwhile";
    release.set_value();
    holder.join();
    // After the release, one idle takes a new snapshot that has the star.
    m.rig->idle();
    EXPECT_TRUE (m.browser().snapshot().presets[3].starred);
}

TEST (ManagerScreen, TheFolderListScrollsToTheCurrentFolderAndByItsScrollColumn)
{
    // 30 folders, 100 Folder to 129 Folder, give 35 folders in all with the standard five.
    ManagerRig m (10, [] (presettest::BankFolder& bank) {
        for (int i = 0; i < 30; ++i)
            bank.addPreset (numbered ("1%02d Folder", i), "F");
    });
    kelvor::TBankManager& folders = m.folders();
    ASSERT_EQ (m.browser().snapshot().folders.size(), 35u);
    EXPECT_EQ (folders.firstShown(), 0);
    {
        // The store is changed directly inside a scope, so the session ends before the idle. 128
        // Folder comes after 000, 001, 010 and 100 to 127, which puts it at index 31.
        auto session = m.library().session();
        session.store.selectFolder (session.store.folderIndex ("128 Folder")); // index 31
    }
    m.rig->idle();
    // The folderRows rows starting at firstShown must include index 31.
    EXPECT_LE (folders.firstShown(), 31);
    EXPECT_GT (folders.firstShown() + list::folderRows, 31) << "the current folder is in sight";

    const gui::Rect& r = folders.getRect();
    // A shift-click at the top of the scroll column jumps to the start, and one at the bottom
    // jumps to the end.
    m.rig->window->click ({ r.right - 3, r.top + 2 }, gui::mouse::left | gui::mouse::shift);
    EXPECT_EQ (folders.scrollPosition(), 0);
    EXPECT_EQ (folders.firstShown(), 0);
    m.rig->window->click ({ r.right - 3, r.bottom - 2 }, gui::mouse::left | gui::mouse::shift);
    EXPECT_EQ (folders.scrollPosition(), folders.range());
    // 18 rows are shown, so the last possible first row is 35 - 18 = 17.
    EXPECT_EQ (folders.firstShown(), 35 - 18);
    m.rig->window->click (m.folderPoint (17)); // the last folder, "999 Unsaved Presets"
    m.settle();
    EXPECT_EQ (m.current(), "999 Unsaved Presets/Default");
}
