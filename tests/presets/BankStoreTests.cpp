// The bank store: scanning and listing rules, lookups, the current preset,
// loading and folder selection, deferred requests, recent set, selection,
// search and stars.

#include "Files.h"
#include "LibraryFixture.h"
#include "core/model/ParameterTable.h"
#include "core/model/TextCodec.h"
#include "core/presets/BankStore.h"
#include "core/presets/PresetLibrary.h"
#include "sys/Dialogs.h"
#include "sys/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace
{
namespace fs = std::filesystem;
using namespace kelvor;
using presettest::BankFolder;
using presettest::FakeProgram;

// Members initialise in declaration order, so store is built last, from the folder, dialogs and
// program declared before it.
struct BankStoreTest : ::testing::Test
{
    BankFolder bank;
    sys::ScriptedDialogs dialogs;
    FakeProgram program;
    BankStore store { bank.path(), dialogs, program };

    // Collects names by index through the public accessors, so it shows the order the store lists
    // them in.
    std::vector<std::string> folderNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < store.folderCount(); ++i)
            names.push_back (store.folderName (i));
        return names;
    }
    std::vector<std::string> presetNames (int folder) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < store.presetCount (folder); ++i)
            names.push_back (store.presetName (folder, i));
        return names;
    }
    // The store reads its current folder and preset from the program record, so tests set names
    // there rather than on the store.
    void setCurrent (const std::string& folder, const std::string& preset) { storeRecordNames (program.record, folder, preset); }
};

TEST_F (BankStoreTest, ListsFoldersAndPresetsByTheListingRules)
{
    bank.addPreset ("b folder", "Zeta");
    bank.addPreset ("b folder", "alpha");
    bank.addPreset ("b folder", "Two.Dots");
    bank.addPreset ("b folder", "Upper");
    // A preset with an upper-case extension, a text file and a directory named like a preset are
    // all left out of the listing checked below.
    fs::rename (bank / "b folder/Upper.fxp", bank / "b folder/Upper.FXP");
    std::ofstream (bank / "b folder/notes.txt") << "x";
    fs::create_directory (bank / "b folder/Sub.fxp");
    bank.addPreset ("A Folder", "One");
    // Neither "~Deleted" nor "ab" appears in the folder list, and Star.txt at the top level is not
    // a folder.
    bank.addFolder ("~Deleted");
    bank.addFolder ("ab");
    std::ofstream (bank / "Star.txt") << "";

    ASSERT_TRUE (store.scanAll());
    // Ordinary folders sort ignoring case, so "A Folder" comes before "b folder". On this first
    // scan the special folders, created during it, are appended after them.
    EXPECT_EQ (folderNames(), (std::vector<std::string> { "A Folder", "b folder", "001 Favorites", "999 Unsaved Presets",
                                                          "999 Overflow Presets" }));
    EXPECT_TRUE (bank.exists ("999 Overflow Presets")); // special folders are created
    // Presets also sort ignoring case: alpha, Two.Dots, Zeta.
    EXPECT_EQ (presetNames (1), (std::vector<std::string> { "alpha", "Two.Dots", "Zeta" }));

    // Lookups ignore letter case; sentinels and empty slots never match.
    EXPECT_EQ (store.folderIndex ("B FOLDER"), 1);
    EXPECT_EQ (store.presetIndex (1, "two.dots"), 1);
    EXPECT_EQ (store.folderIndex ("UNKNOWN_FOLDER"), -1);
    // "-", a past-the-end preset index and a past-the-end folder index give no match or the
    // sentinel names.
    EXPECT_EQ (store.presetIndex (1, "-"), -1);
    EXPECT_EQ (store.presetName (1, 3), "UNKNOWN_PRESET");
    EXPECT_EQ (store.folderName (9), "UNKNOWN_FOLDER");
}

TEST_F (BankStoreTest, TakesAtMost256FoldersAndCreatesMissingSpecialFoldersAnyway)
{
    // 300 folders, F000 to F299. Only the first 256 in sort order are kept, so the last one listed
    // is F255. The special folders are still created on disk but do not fit in the list.
    for (int i = 0; i < 300; ++i)
    {
        char name[16];
        std::snprintf (name, sizeof name, "F%03d", i);
        bank.addFolder (name);
    }
    ASSERT_TRUE (store.scanAll());
    EXPECT_EQ (store.folderCount(), 256);
    EXPECT_EQ (store.folderName (255), "F255");
    EXPECT_EQ (store.folderIndex ("001 Favorites"), -1);
    EXPECT_TRUE (bank.exists ("001 Favorites"));
}

TEST_F (BankStoreTest, DateOrderIsNewestFirstAndStableForEqualTimes)
{
    // Ages are 100, 10, 100 and 500. The age-10 preset "b" comes first as newest, and "a" and "c",
    // equal in age, keep their name order.
    BankFolder::setAge (bank.addPreset ("Fff", "a"), 100);
    BankFolder::setAge (bank.addPreset ("Fff", "b"), 10);
    BankFolder::setAge (bank.addPreset ("Fff", "c"), 100);
    BankFolder::setAge (bank.addPreset ("Fff", "d"), 500);
    store.scanAll();
    const int f = store.folderIndex ("Fff");
    std::vector<std::string> byDate;
    for (int p = 0; p < store.presetCount (f); ++p)
        byDate.push_back (store.presetNameByDate (f, p));
    EXPECT_EQ (byDate, (std::vector<std::string> { "b", "a", "c", "d" }));
    EXPECT_EQ (store.datePosition (f, "c"), 2);
    // A date position past the end gives an empty name rather than a sentinel.
    EXPECT_EQ (store.presetNameByDate (f, 4), "");
}

TEST_F (BankStoreTest, ABankFolderWithTheWrongNameLeavesTheLibraryEmpty)
{
    // A bare relative name and the bank's parent folder are both refused, with one dialog message
    // and an empty list.
    for (const std::string& path : { std::string ("BAD_FOLDER/"), (bank / "..").string() + "/" })
    {
        sys::ScriptedDialogs d;
        BankStore other (path, d, program);
        EXPECT_FALSE (other.scanAll());
        EXPECT_EQ (other.folderCount(), 0);
        EXPECT_EQ (d.messages(), std::vector<std::string> { "Problem with Bank Folder" });
    }
    // The last 12 characters of the bank path are replaced by a lowercase folder name. That folder
    // is created and the scan passes, so a lowercase spelling passes the name check.
    BankStore lowerCase (bank.path().substr (0, bank.path().size() - 12) + "my bank folder/", dialogs, program);
    fs::create_directory (lowerCase.bankFolder());
    EXPECT_TRUE (lowerCase.scanAll());
}

TEST_F (BankStoreTest, CurrentNamesComeFromTheProgramAndUnsafeFoldersCountAsNone)
{
    bank.addPreset ("Mine", "P");
    store.scanAll();
    // Folder text matches ignoring case. Empty text, the sentinel, and any text with ".." or "/"
    // resolve to the unsaved folder and stay valid. A sentinel or empty preset name makes the
    // current preset invalid.
    const struct
    {
        std::string folderText, preset, folder;
        bool valid;
    } cases[] = {
        { "mine", "p", "mine", true },
        { "", "P", "999 Unsaved Presets", true },
        { "UNKNOWN_FOLDER", "P", "999 Unsaved Presets", true },
        { "../../elsewhere", "P", "999 Unsaved Presets", true },
        { "a/b", "P", "999 Unsaved Presets", true },
        { "..", "P", "999 Unsaved Presets", true },
        { "Mine", "UNKNOWN_PRESET", "Mine", false },
        { "Mine", "", "Mine", false },
    };
    for (const auto& c : cases)
    {
        setCurrent (c.folderText, c.preset);
        EXPECT_EQ (store.currentFolderName(), c.folder) << c.folderText;
        EXPECT_EQ (store.currentValid(), c.valid) << c.folderText;
    }
    setCurrent ("mine", "p");
    EXPECT_EQ (store.currentPresetIndex(), 0);
    // The path uses the folder text as given (here lowercase), then "/", the preset name and
    // ".fxp".
    EXPECT_EQ (store.currentPresetPath(), bank.path() + "mine/p.fxp");
    setCurrent ("../../elsewhere", "P");
    // An unsafe folder text is replaced by the unsaved folder in the path as well.
    EXPECT_EQ (store.currentPresetPath(), bank.path() + "999 Unsaved Presets/P.fxp");
    setCurrent ("Mine", "");
    // With no preset name, the path is just the bank folder.
    EXPECT_EQ (store.currentPresetPath(), bank.path());
}

TEST_F (BankStoreTest, LoadingSelectsTheProgramAndSelectingAnEmptyFolderCreatesDefault)
{
    bank.addPreset ("Full", "Second", 0.2f);
    bank.addPreset ("Full", "First", 0.1f);
    bank.addFolder ("Empty");
    store.scanAll();

    // Selecting a folder loads its first preset in name order, "First", although it was added
    // second. Its saved 0.1 lands in value 1.
    store.selectFolder (store.folderIndex ("Full"));
    EXPECT_EQ (program.selectedNames, std::vector<std::string> { "Full||First" });
    EXPECT_EQ (program.record.values[1], 0.1f);
    EXPECT_EQ (store.selectionDisplay().size(), 1u);

    store.selectFolderByName ("FULL"); // already current: nothing
    EXPECT_EQ (program.selections, 1);

    // An empty folder gets a Default preset written to disk, listed, and loaded with the table's
    // default values, and no dialog is shown.
    store.selectFolderByName ("Empty");
    EXPECT_TRUE (bank.exists ("Empty/Default.fxp"));
    EXPECT_EQ (presetNames (store.folderIndex ("Empty")), std::vector<std::string> { "Default" });
    EXPECT_EQ (program.selectedNames.back(), "Empty||Default");
    EXPECT_EQ (program.record.values[1], descriptorOf (1).defaultValue);
    EXPECT_TRUE (dialogs.shown().empty());

    // A file that went away is reported and nothing changes.
    fs::remove (bank / "Full/Second.fxp");
    // The listing still holds "Second", so the failure only appears at load time: the call returns
    // false, reports folder:preset, and no selection is made.
    EXPECT_FALSE (store.loadPresetNow ("Full", "Second"));
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "Problem loading file Full:Second" });
    EXPECT_EQ (program.selections, 2);
}

TEST_F (BankStoreTest, DeferredRequestsAreCheckedWhenMadeAndRunByIndexFirst)
{
    bank.addPreset ("Fff", "A");
    bank.addPreset ("Fff", "B");
    store.scanAll();
    // Requests are validated at once: index 2 is past the two presets and "C" does not exist, so
    // neither is queued.
    EXPECT_FALSE (store.requestLoadByIndex (0, 2));
    EXPECT_FALSE (store.requestLoadByName ("Fff", "C"));
    EXPECT_FALSE (store.hasPendingLoads());
    EXPECT_TRUE (store.requestLoadByName ("fff", "b"));
    EXPECT_TRUE (store.requestLoadByIndex (0, 1));
    EXPECT_TRUE (store.requestLoadByIndex (0, 0)); // replaces the pending one
    // Index requests come out first, then name requests. The name request keeps the text as typed,
    // lowercase, and taking the queue empties it.
    const auto loads = store.takePendingLoads();
    ASSERT_EQ (loads.size(), 2u);
    EXPECT_EQ (loads[0].preset, "A");
    EXPECT_EQ (loads[1].folder, "fff");
    EXPECT_EQ (loads[1].preset, "b");
    EXPECT_FALSE (store.hasPendingLoads());
}

TEST_F (BankStoreTest, RecentSetKeepsTwentyKeysAndOffersNineteen)
{
    // 21 keys, P10 to P30, are added to a set capped at 20.
    for (int i = 0; i < 21; ++i)
    {
        setCurrent ("F", "P" + std::to_string (10 + i));
        store.addCurrentToRecent();
    }
    ASSERT_EQ (store.recentKeys().size(), 20u);
    EXPECT_EQ (*store.recentKeys().begin(), "F||P11"); // the first key in order went
    // Of the 20 kept, 19 are offered (P11 to P29), so P30, the latest added, is held but not
    // listed. Positions past the count give the placeholder text.
    EXPECT_EQ (store.recentCount(), 19);
    EXPECT_EQ (store.recentEntryText (0), "F : P11");
    EXPECT_EQ (store.recentEntryText (18), "F : P29");
    EXPECT_EQ (store.recentEntryText (19), "-GEmpty");

    // A current preset with the sentinel name is not added.
    setCurrent ("F", "UNKNOWN_PRESET");
    store.addCurrentToRecent();
    EXPECT_EQ (store.recentKeys().size(), 20u);
    store.clearRecent();
    EXPECT_EQ (store.recentCount(), 0);
    EXPECT_EQ (store.recentEntryText (0), "-GEmpty");
}

TEST_F (BankStoreTest, SearchNeedsTwoCharactersAndMatchesAnywhereIgnoringCase)
{
    bank.addPreset ("One", "Wide Pan");
    bank.addPreset ("One", "panorama");
    bank.addPreset ("Two", "Sweep");
    bank.addPreset ("Two", "Spanish");
    store.scanAll();

    // A single character is too short, so it yields no results.
    store.search ("p");
    EXPECT_EQ (store.searchResultCount(), 0);
    // "PAN" matches across folders, in any position and any case. "Wide Pan" comes before
    // "panorama", which follows byte order ("W" before "p") rather than the listing's
    // case-ignoring order.
    store.search ("PAN");
    ASSERT_EQ (store.searchResultCount(), 3);
    EXPECT_EQ (store.searchDisplay()[0].folder, "One");
    EXPECT_EQ (store.searchDisplay()[0].preset, "Wide Pan");
    EXPECT_EQ (store.searchDisplay()[1].preset, "panorama");
    EXPECT_EQ (store.searchDisplay()[2].preset, "Spanish");
    store.clearSearch();
    EXPECT_EQ (store.searchResultCount(), 0);
}

TEST_F (BankStoreTest, SelectionKeepsUniqueKeysInByteOrder)
{
    bank.addPreset ("Fff", "b");
    bank.addPreset ("Fff", "A");
    store.scanAll();
    setCurrent ("Fff", "b");
    // Adds every preset of the current folder. The selection is kept in byte order, so "A" leads.
    store.selectAllOfCurrentFolder();
    ASSERT_EQ (store.selectionCount(), 2);
    EXPECT_EQ (store.selectionDisplay()[0].preset, "A");
    store.toggleSelected ("Fff", "A");
    EXPECT_FALSE (store.isSelected ("Fff", "A"));
    // Adding a key that is already selected still leaves one entry.
    store.addSelected ("Fff", "b");
    EXPECT_EQ (store.selectionCount(), 1);
    // The selection becomes only the current preset, "b".
    store.selectCurrentOnly();
    EXPECT_TRUE (store.isSelected ("Fff", "b"));
    store.clearSelection();
    EXPECT_EQ (store.selectionCount(), 0);
}

TEST_F (BankStoreTest, StarsSurviveRescansAndVanishedPresetsLoseTheirLine)
{
    bank.addPreset ("Fff", "Keep");
    bank.addPreset ("Fff", "Goes");
    bank.addPreset ("Ggg", "Other");
    store.scanAll();
    int f = store.folderIndex ("Fff");
    store.toggleStar (f, store.presetIndex (f, "Keep"));
    store.toggleStar (f, store.presetIndex (f, "Goes"));
    // Starred names come back sorted: "Goes" before "Keep".
    EXPECT_EQ (store.starredPresets (f), (std::vector<std::string> { "Goes", "Keep" }));

    store.rescanFolder (f);
    store.scanAll(); // the special folders created by the first scan now sort first
    // Folder indexes can shift after a full scan, so the index is looked up again.
    f = store.folderIndex ("Fff");
    EXPECT_EQ (store.starredPresets (f), (std::vector<std::string> { "Goes", "Keep" }));
    store.rescan ("Fff", false);
    EXPECT_EQ (store.starredPresets (f), (std::vector<std::string> { "Goes", "Keep" }));

    fs::remove (bank / "Fff/Goes.fxp");
    // Once the file is gone, a rescan drops its star.
    store.rescan ("Fff", false);
    EXPECT_EQ (store.starredPresets (f), std::vector<std::string> { "Keep" });
    const int g = store.folderIndex ("Ggg");
    store.toggleStar (g, 0);
    // Star.txt holds one "folder||preset" line per star, with CRLF ends, in sorted order.
    const std::string text = testsupport::readFile (bank / "Star.txt");
    EXPECT_EQ (text, "Fff||Keep\r\nGgg||Other\r\n");

    // Lines are looked up ignoring case; unknown lines are ignored.
    std::ofstream (bank / "Star.txt", std::ios::binary) << "fff||keep\r\nNope||Keep\r\n";
    // readStars replaces the stars with the file's contents. The Ggg star is absent from the file,
    // so it is gone.
    store.readStars();
    EXPECT_TRUE (store.isStarred (f, store.presetIndex (f, "Keep")));
    EXPECT_FALSE (store.isStarred (g, 0));
}

TEST_F (BankStoreTest, FoldersAreListedWhenFirstNeededAndKeepTheirStarsUntilThen)
{
    bank.addPreset ("Fff", "Keep");
    bank.addPreset ("Ggg", "Other");
    store.scanAll();
    int f = store.folderIndex ("Fff");
    store.toggleStar (f, 0);

    // After a new scan neither folder's files are listed yet: the star of
    // "Fff" waits for that folder, and a star set in "Ggg" meanwhile writes
    // the list with both.
    store.scanAll();
    bank.addPreset ("Ggg", "Added after the scan");
    const int g = store.folderIndex ("Ggg");
    // Starring in Ggg lists that folder for the first time, and the file written still carries the
    // Fff star that is waiting.
    store.toggleStar (g, store.presetIndex (g, "Other"));
    EXPECT_EQ (testsupport::readFile (bank / "Star.txt"), "Fff||Keep\r\nGgg||Other\r\n");
    // A folder listed for the first time shows its files as they are then.
    EXPECT_EQ (presetNames (g), (std::vector<std::string> { "Added after the scan", "Other" }));
    f = store.folderIndex ("Fff");
    // Fff, listed now, gets its star back.
    EXPECT_EQ (store.starredPresets (f), std::vector<std::string> { "Keep" });

    // A search lists every folder.
    store.scanAll();
    // Added after the scan yet still found, because the search lists each folder at that point.
    bank.addPreset ("Fff", "Keeper Two");
    store.search ("keep");
    EXPECT_EQ (store.searchResultCount(), 2);
}

TEST_F (BankStoreTest, StarsOfNamesHoldingTheSeparatorOrLineBreaksSurviveRescans)
{
    // Folder and preset names containing the "||" separator, LF or CR must still map back to the
    // right pair when the star list is reread.
    const std::pair<std::string, std::string> names[] = {
        { "A||B", "P" }, { "Line\nBreak", "P" }, { "Two\nLine\nBreaks", "Q" }, { "Mine", "X||Y" }, { "Mine", "Cr\rLf" }, { "A||B||C", "D||E" },
    };
    for (const auto& [folder, preset] : names)
        bank.addPreset (folder, preset);
    bank.addPreset ("A", "Q"); // "A||B||P" first reads as folder "A", which has no preset "B||P"
    store.scanAll();
    for (const auto& [folder, preset] : names)
    {
        const int f = store.folderIndex (folder);
        store.toggleStar (f, store.presetIndex (f, preset));
    }
    // Checked after rescanning one folder and again after rescanning all.
    for (const bool all : { false, true })
    {
        store.rescan ("Mine", all);
        for (const auto& [folder, preset] : names)
        {
            const int f = store.folderIndex (folder);
            EXPECT_TRUE (store.isStarred (f, store.presetIndex (f, preset))) << folder << " " << preset;
        }
        // Folder A's only preset stays unstarred, although several star lines begin with "A||".
        EXPECT_FALSE (store.isStarred (store.folderIndex ("A"), 0));
    }
}

TEST_F (BankStoreTest, StarsOfEarlierSessionsAreReadAtStartUp)
{
    bank.addPreset ("000 Introduction", "01 First");
    bank.addPreset ("Fff", "Keep");
    bank.addPreset ("Fff", "Toggle");
    bank.addPreset ("Ggg", "Other");
    std::ofstream (bank / "Star.txt", std::ios::binary) << "Fff||Keep\r\nGgg||Other\r\n";

    // A library over the same bank starts up and reads the star list written in an earlier
    // session.
    PresetLibrary library (bank.path(), dialogs, program);
    ASSERT_TRUE (library.startUp());
    auto session = library.session();
    const int f = session.store.folderIndex ("Fff");
    EXPECT_TRUE (session.store.isStarred (f, session.store.presetIndex (f, "Keep")));
    session.store.toggleStar (f, session.store.presetIndex (f, "Toggle"));
    // Toggling writes the list back, with the new line placed among the old ones in sorted order.
    EXPECT_EQ (testsupport::readFile (bank / "Star.txt"), "Fff||Keep\r\nFff||Toggle\r\nGgg||Other\r\n");
}

TEST_F (BankStoreTest, ScanningRemovesOnlyOldLeftoversOfOurOwnWrites)
{
    bank.addPreset ("Fff", "P");
    // Builds the name the store's own writes would use for a temporary file next to the given
    // target.
    auto temporary = [] (const std::string& target, const std::string& random) { return sys::files::temporaryPrefix (target) + random; };
    const struct
    {
        std::string file;
        bool old, removed;
    } files[] = {
        { "Fff/" + temporary ("P.fxp", "a1B2c3"), true, true },   // a killed preset write
        { "Fff/" + temporary ("P.bk1", "Zz9900"), true, true },   // a killed backup
        { temporary ("Star.txt", "q1w2e3"), true, true },         // a killed star-list write
        { "Fff/" + temporary ("P.fxp", "x1y2z3"), false, false }, // may be a write running now
        { "Fff/.P.fxp.a1B2c3", true, false },                     // not our pattern
        { "Fff/.notes.backup", true, false },
        { "Fff/P.fxp.a1B2c3", true, false },
    };
    for (const auto& f : files)
    {
        // Each file gets some content, and the ones marked old are aged by 3600.
        std::ofstream (bank / f.file) << "partial";
        if (f.old)
            BankFolder::setAge (bank / f.file, 3600);
    }
    ASSERT_TRUE (store.scanAll());
    // A folder's files are listed (and its leftovers removed) when first needed.
    EXPECT_EQ (presetNames (store.folderIndex ("Fff")), std::vector<std::string> { "P" });
    // Only old files matching the temporary pattern are removed. A young one may belong to a write
    // still running, and names that merely look alike stay.
    for (const auto& f : files)
        EXPECT_EQ (bank.exists (f.file), ! f.removed) << f.file;
}

TEST_F (BankStoreTest, OverflowRuleAndProtectedFolders)
{
    bank.addPreset ("Fff", "A");
    store.scanAll();
    // For Fff, which holds one preset, a count of 255 passes and 256 overflows. An unknown folder
    // overflows at 257.
    EXPECT_FALSE (store.folderWouldOverflow ("Fff", 255));
    EXPECT_TRUE (store.folderWouldOverflow ("Fff", 256));
    EXPECT_TRUE (store.folderWouldOverflow ("Unknown", 257));
    // The three special folders and the sentinel folder name are protected, while an ordinary
    // folder name is not.
    for (const std::string name : { "001 Favorites", "999 Unsaved Presets", "999 Overflow Presets", "UNKNOWN_FOLDER" })
        EXPECT_TRUE (BankStore::isProtectedFolder (name)) << name;
    EXPECT_FALSE (BankStore::isProtectedFolder ("000 Introduction"));
}
} // namespace
