// The preset and folder commands, driven through scripted dialogs on a
// temporary bank folder.

#include "Files.h"
#include "LibraryFixture.h"
#include "core/model/ParameterTable.h"
#include "core/model/TextCodec.h"
#include "core/presets/PresetCommands.h"
#include "sys/Dialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using namespace kelvor;
using presettest::BankFolder;
using testsupport::readFile;
using presettest::FakeProgram;

// Reads a preset file through a throwaway PresetFiles and dialog script and returns slot 1, the
// slot BankFolder::addPreset fills with its volume. Tests give each file a distinct volume, so
// this value tells which file's content ended up where.
float storedVolume (const fs::path& p)
{
    sys::ScriptedDialogs d;
    ProgramRecord r;
    PresetFiles (d).read (p.string(), "F", "P", r, false);
    return r.values[1];
}

/// A small library with the commands on it.
struct CommandRig
{
    // Members are initialised in declaration order, and store is built from bank.path(), dialogs
    // and program, so those three must stay declared above it; commands in turn needs store.
    BankFolder bank;
    sys::ScriptedDialogs dialogs;
    FakeProgram program;
    BankStore store { bank.path(), dialogs, program };
    // Collects every folder the commands ask to open; the callback always reports success.
    std::vector<std::string> opened;
    PresetCommands commands { store, [this] (const std::string& f) { opened.push_back (f); return true; } };

    // Three folders and five presets, each with its own volume (0.11 to 0.32), so a test can tell
    // which file it read. scanAll runs after the files are written so the store lists them.
    CommandRig()
    {
        bank.addPreset ("000 Introduction", "01 Centre", 0.11f);
        bank.addPreset ("000 Introduction", "02 Wide", 0.12f);
        bank.addPreset ("Mine", "Only", 0.21f);
        bank.addPreset ("Other", "Lead", 0.31f);
        bank.addPreset ("Other", "Pad", 0.32f);
        store.scanAll();
    }

    // The ASSERT ends only this helper on failure, not the calling test. Clearing the log
    // afterwards makes later message checks see only the dialogs of the command under test.
    void load (const std::string& folder, const std::string& preset)
    {
        ASSERT_TRUE (store.loadPresetNow (folder, preset));
        dialogs.clearLog();
    }
    // The current preset as "folder||preset", the same form as a library key.
    std::string current() const { return store.currentFolderName() + "||" + store.currentPresetName(); }
    bool starred (const std::string& folder, const std::string& preset) const
    {
        const int f = store.folderIndex (folder);
        return store.isStarred (f, store.presetIndex (f, preset));
    }
    // Names come in the store's own listing order, and tests compare them as whole vectors, so
    // that order is part of what they check.
    std::vector<std::string> presets (const std::string& folder) const
    {
        std::vector<std::string> names;
        const int f = store.folderIndex (folder);
        for (int i = 0; i < store.presetCount (f); ++i)
            names.push_back (store.presetName (f, i));
        return names;
    }
    /// Every backup file of the library, relative to the bank folder.
    std::set<std::string> backups() const
    {
        // Walks the whole bank folder recursively, so a backup written into any folder, not just
        // the one expected, shows up in the set.
        std::set<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator (bank / ""))
            if (e.path().extension() == ".bk1")
                found.insert (fs::relative (e.path(), bank / "").generic_string()); // "/" on both systems
        return found;
    }
};

// Each TEST_F gets a fresh rig, and so a fresh temporary bank folder and empty dialog script.
struct CommandTest : ::testing::Test, CommandRig
{
};

TEST_F (CommandTest, SavePresetAsCleansAndCutsTheName)
{
    load ("Mine", "Only");
    // Thirty characters are typed, and the cut keeps the first 23: "A Name Of Thirty Charac".
    dialogs.answerText ("A Name Of Thirty Characters!!!");
    commands.savePresetAs();
    // Two dialogs: the name prompt, then the message about the cut.
    ASSERT_EQ (dialogs.shown().size(), 2u);
    EXPECT_EQ (dialogs.shown()[0].text, "Preset Name");
    EXPECT_EQ (dialogs.shown()[0].label, "Save Preset As");
    // The prompt is pre-filled with the current preset's name.
    EXPECT_EQ (dialogs.shown()[0].initial, "Only");
    EXPECT_EQ (dialogs.shown()[1].text, "A preset name can have at most 23 characters: the name is cut to \"A Name Of Thirty Charac\"");
    EXPECT_EQ (current(), "Mine||A Name Of Thirty Charac"); // 23 characters
    EXPECT_TRUE (bank.exists ("Mine/A Name Of Thirty Charac.fxp"));
    EXPECT_TRUE (backups().empty()) << "nothing was replaced";

    // A "/" cannot go into a file name, so it is turned into a space, giving "Left Right" both on
    // disk and in the program's name text.
    dialogs.answerText ("Left/Right");
    commands.savePresetAs();
    EXPECT_EQ (current(), "Mine||Left Right");
    EXPECT_EQ (program.record.nameText(), "Left Right");
    EXPECT_EQ (presets ("Mine"), (std::vector<std::string> { "A Name Of Thirty Charac", "Left Right", "Only" }));
    // After the save, the selection holds a single preset.
    EXPECT_EQ (store.selectionCount(), 1);

    // An empty answer stands for Cancel: nothing is saved and the current preset stays.
    dialogs.answerText (""); // Cancel
    commands.savePresetAs();
    EXPECT_EQ (current(), "Mine||Left Right");
}

TEST_F (CommandTest, SavePresetBacksUpAndOverwritesWithoutAsking)
{
    load ("Mine", "Only");
    const std::string before = readFile (bank / "Mine/Only.fxp");
    // edit1 marks the program as modified; the save must clear that and make the saved values the
    // new reference.
    program.edit1 (1, 0.9f);
    commands.savePreset();
    // No overwrite question is shown for the current preset's own file.
    EXPECT_TRUE (dialogs.shown().empty());
    // The backup holds the file's bytes from before the save, read at the top of the test.
    EXPECT_EQ (readFile (bank / "Mine/Only.bk1"), before);
    EXPECT_EQ (storedVolume (bank / "Mine/Only.fxp"), 0.9f);
    EXPECT_FALSE (program.modified);
    EXPECT_EQ (program.reference[1], 0.9f);
}

// Every command that can replace a preset file keeps the replaced file as
// its ".bk1", and only that one: no backup of the current preset instead, no
// second copy.
TEST (CommandBackups, EveryCommandThatReplacesAPresetBacksUpTheReplacedFile)
{
    // One command under test: a label for the trace, the preset file it is expected to replace, a
    // setup hook run after Other/Lead is loaded, and the command itself. A member-function pointer
    // converts to the std::function because std::invoke calls it on the PresetCommands argument.
    struct Case
    {
        const char* command;
        std::string replaced; ///< relative to the bank folder
        std::function<void (CommandRig&)> prepare;
        std::function<void (PresetCommands&)> run;
    };
    // "Pad" already exists in Other, so every command that is given this name replaces
    // Other/Pad.fxp once the scripted yes answers the overwrite question.
    const auto typePad = [] (CommandRig& r) { r.dialogs.answerText ("Pad"); };
    const Case cases[] = {
        { "Save Preset", "Other/Lead.fxp", [] (CommandRig& r) { r.program.edit1 (1, 0.9f); }, &PresetCommands::savePreset },
        { "Save Preset As", "Other/Pad.fxp",
          typePad,
          &PresetCommands::savePresetAs },
        { "Save Preset In Folder", "Mine/Only.fxp",
          [] (CommandRig& r) {
              // The folder chooser is answered first, then the name prompt, so the save lands on
              // Mine/Only.fxp.
              r.dialogs.answerText (r.bank.path() + "Mine");
              r.dialogs.answerText ("Only");
          },
          &PresetCommands::savePresetInFolder },
        { "Create New Preset", "Other/Pad.fxp",
          typePad,
          &PresetCommands::createNewPreset },
        { "Rename Preset", "Other/Pad.fxp",
          typePad,
          &PresetCommands::renamePreset },
        { "Default Preset", "Other/Default.fxp", [] (CommandRig& r) { r.bank.addPreset ("Other", "Default", 0.44f); },
          &PresetCommands::defaultPreset },
        { "Load Preset into 999 Unsaved Presets", "999 Unsaved Presets/Found.fxp",
          [] (CommandRig& r) {
              // The unsaved folder already holds a Found preset (0.44). The outside file names a
              // folder that is not in the library, so loading it stores it as 999 Unsaved
              // Presets/Found, replacing that file with 0.6.
              r.bank.addPreset ("999 Unsaved Presets", "Found", 0.44f);
              ProgramRecord outside;
              outside.values[1] = 0.6f;
              storeRecordNames (outside, "Not A Library Folder", "Found");
              std::ofstream (r.bank / "Found.fxp", std::ios::binary) << encodePresetFile (outside, "Found");
              r.dialogs.answerText ((r.bank / "Found.fxp").string());
          },
          &PresetCommands::loadPresetFromFile },
        { "Save Current Preset in Favorites", "001 Favorites/Lead.fxp",
          [] (CommandRig& r) {
              // Favorites already holds Lead, so saving the current Other/Lead there replaces that
              // file.
              r.bank.addPreset ("001 Favorites", "Lead", 0.44f);
          },
          &PresetCommands::saveCurrentPresetInFavorites },
        { "Save Presets in Favorites", "001 Favorites/Pad.fxp",
          [] (CommandRig& r) {
              // The selection adds Other/Pad, and Favorites holds a Pad already; the expected set
              // allows only that Pad to be backed up.
              r.bank.addPreset ("001 Favorites", "Pad", 0.44f);
              r.store.addSelected ("Other", "Pad");
          },
          &PresetCommands::savePresetsInFavorites },
        { "Paste over a \"_2\" preset", "Mine/Lead_2.fxp",
          [] (CommandRig& r) {
              // Mine has both Lead and Lead_2. Pasting the copied Other/Lead there finds Lead
              // taken, falls back to Lead_2, and the yes lets it replace that file; Mine/Lead.fxp
              // itself stays untouched.
              r.bank.addPreset ("Mine", "Lead", 0.44f);
              r.bank.addPreset ("Mine", "Lead_2", 0.45f);
              r.commands.copyPresets();
              r.load ("Mine", "Only");
          },
          &PresetCommands::pastePresets },
    };
    // Each case gets a fresh rig, so the files one case writes never reach the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.command);
        CommandRig r;
        // The two protected folders exist up front because several cases write into them.
        r.bank.addFolder ("001 Favorites");
        r.bank.addFolder ("999 Unsaved Presets");
        r.store.scanAll();
        r.load ("Other", "Lead");
        c.prepare (r);
        // Queued for the overwrite question of the commands that ask one.
        r.dialogs.answer (sys::Answer::yes); // to the overwrite question, where there is one
        // Scanned again so the presets that prepare wrote are listed before the command runs.
        r.store.scanAll();
        // Bytes before the command, compared first with the backup and then with the replaced
        // file.
        const std::string before = readFile (r.bank / c.replaced);
        c.run (r.commands);
        const fs::path backup = fs::path (r.bank / c.replaced).replace_extension (".bk1");
        // Exactly one backup in the whole library: a backup of the current preset, or a second
        // copy, would add a member to the set.
        EXPECT_EQ (r.backups(), std::set<std::string> { fs::path (c.replaced).replace_extension (".bk1").generic_string() });
        EXPECT_EQ (readFile (backup), before);
        EXPECT_NE (readFile (r.bank / c.replaced), before) << "the command did not replace the file";
    }
}

// A typed name longer than the program's name text holds would give a file
// the program cannot name: every command that asks for a preset name cuts it
// to 23 characters and says so, and the preset it makes stays the current
// one, which Save writes back to the same file.
/// The commands that ask for a preset name (Save Preset In Folder asks for
/// the folder first).
struct TypedNameCommand
{
    // Used only for the trace.
    const char* command;
    // True when the command asks for a folder before the name, so the test must queue the folder
    // answer first.
    bool choosesFolder;
    std::function<void (PresetCommands&)> run;
};
const TypedNameCommand kTypedNameCommands[] = {
    { "Save Preset As", false, &PresetCommands::savePresetAs },
    { "Save Preset In Folder", true, &PresetCommands::savePresetInFolder },
    { "Create New Preset", false, &PresetCommands::createNewPreset },
    { "Rename Preset", false, &PresetCommands::renamePreset },
};

TEST (CommandNames, EveryTypedPresetNameIsCutTo23CharactersWithAMessage)
{
    // The first 23 characters are "A Very Long Preset Name".
    const std::string typed = "A Very Long Preset Name Typed By Hand"; // 37 characters
    const std::string cut = typed.substr (0, 23);
    for (const TypedNameCommand& c : kTypedNameCommands)
    {
        SCOPED_TRACE (c.command);
        CommandRig r;
        r.load ("Other", "Lead");
        if (c.choosesFolder)
            r.dialogs.answerText (r.bank.path() + "Other");
        r.dialogs.answerText (typed);
        c.run (r.commands);
        // The cut message is the only one shown, with the cut name quoted in full.
        EXPECT_EQ (r.dialogs.messages(),
                   std::vector<std::string> { "A preset name can have at most 23 characters: the name is cut to \"" + cut + "\"" });
        EXPECT_EQ (r.current(), "Other||" + cut);
        EXPECT_TRUE (r.bank.exists ("Other/" + cut + ".fxp"));
        // A non-negative index means the store lists the current name, so the program's name
        // points at a real file.
        EXPECT_GE (r.store.currentPresetIndex(), 0) << "the program names its file";

        // Save Preset after the cut must rewrite that file and add no new preset, so the list must
        // stay the same.
        const std::vector<std::string> before = r.presets ("Other");
        r.program.edit1 (1, 0.9f);
        r.commands.savePreset();
        EXPECT_EQ (r.presets ("Other"), before) << "Save writes the same file";
        EXPECT_EQ (storedVolume (r.bank / ("Other/" + cut + ".fxp")), 0.9f);
    }
}

TEST (CommandNames, TypedPresetNamesWindowsKeepsForDevicesAreRefusedWithAMessage)
{
    // The expected message is compared whole, so this wording must match the command's text
    // exactly.
    const std::string reason = "Windows reserves the names CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, also with an extension";
    for (const TypedNameCommand& c : kTypedNameCommands)
        for (const char* typed : { "CON", "nul", "Com1", "aux.mix" })
        {
            SCOPED_TRACE (std::string (c.command) + " " + typed);
            // A fresh rig for each command and name, so one refusal cannot leave state for the
            // next.
            CommandRig r;
            r.load ("Other", "Lead");
            const std::vector<std::string> before = r.presets ("Other");
            if (c.choosesFolder)
                r.dialogs.answerText (r.bank.path() + "Other");
            r.dialogs.answerText (typed);
            c.run (r.commands);
            EXPECT_EQ (r.dialogs.messages(),
                       std::vector<std::string> { "The preset name \"" + std::string (typed) + "\" cannot be used: " + reason });
            // Nothing is created and, for Rename Preset, Lead keeps its file.
            EXPECT_EQ (r.presets ("Other"), before) << "nothing written, nothing renamed";
            EXPECT_EQ (r.current(), "Other||Lead");
        }
}

TEST_F (CommandTest, RenameByLetterCaseReplacesTheFileWithoutAQuestion)
{
    // Only the letter case changes, so no overwrite question is asked.
    load ("Other", "Lead");
    dialogs.answerText ("LEAD");
    commands.renamePreset();
    ASSERT_EQ (dialogs.shown().size(), 1u); // only the name dialog
    EXPECT_EQ (current(), "Other||LEAD");
    EXPECT_TRUE (bank.exists ("Other/LEAD.fxp"));
    // The old file is put aside as ".~fx", not removed outright.
    EXPECT_TRUE (bank.exists ("Other/Lead.~fx"));
    EXPECT_FALSE (bank.exists ("Other/Lead.fxp"));

    // Renaming to the name it already has does nothing and shows no dialog.
    dialogs.answerText ("LEAD"); // the same name: nothing
    commands.renamePreset();
    // No answer is queued, so the overwrite question is answered No and both files stay.
    dialogs.answerText ("Pad"); // another existing name: asked, No keeps both
    commands.renamePreset();
    EXPECT_EQ (dialogs.messages().back(), "Other : Pad already exists, do you want to overwrite it ?");
    EXPECT_TRUE (bank.exists ("Other/LEAD.fxp"));

    dialogs.answerText ("Bass");
    commands.renamePreset();
    EXPECT_EQ (current(), "Other||Bass");
    // LEAD has become Bass, and Pad was never touched.
    EXPECT_EQ (presets ("Other"), (std::vector<std::string> { "Bass", "Pad" }));
}

TEST_F (CommandTest, RenameByLetterCaseOntoAnotherPresetAsksAndKeepsABackup)
{
    // Two presets whose names differ only in letter case, each with its own volume, so the test
    // can trace which content moved where.
    bank.addPreset ("Other", "lead", 0.35f); // "Lead" and "lead" are two presets
    store.scanAll();
    load ("Other", "Lead");
    dialogs.answerText ("lead");
    // No answer is queued, so the question gets a No and both files keep their volumes.
    commands.renamePreset(); // No: nothing changes
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "Other : lead already exists, do you want to overwrite it ?" });
    EXPECT_EQ (storedVolume (bank / "Other/lead.fxp"), 0.35f);
    EXPECT_EQ (storedVolume (bank / "Other/Lead.fxp"), 0.31f);
    EXPECT_EQ (current(), "Other||Lead");

    dialogs.answerText ("lead");
    dialogs.answer (sys::Answer::yes);
    commands.renamePreset();
    // With Yes, the replaced "lead" (0.35) is backed up and then takes Lead's content (0.31),
    // while Lead itself is put aside as ".~fx".
    EXPECT_EQ (storedVolume (bank / "Other/lead.bk1"), 0.35f); // the replaced preset's backup
    EXPECT_EQ (storedVolume (bank / "Other/lead.fxp"), 0.31f);
    EXPECT_EQ (storedVolume (bank / "Other/Lead.~fx"), 0.31f);
    EXPECT_EQ (current(), "Other||lead");
    EXPECT_EQ (presets ("Other"), (std::vector<std::string> { "lead", "Pad" }));
}

/// File names that sanitizePresetName changes, each beside the preset that
/// carries the cleaned name: the listed one must only ever touch its own file.
struct OddName
{
    // listed is the file name as it is on disk; cleaned is the name sanitizePresetName makes of
    // it, e.g. "P:1" becomes "P-1" and "<Tag>" becomes " Tag>".
    std::string listed, cleaned;
};
const OddName kOddNames[] = {
    { "P:1", "P-1" }, { "a|b", "a b" }, { " Lead", "Lead" }, { "Why?", "Why " }, { "Back\\slash", "Back slash" }, { "<Tag>", " Tag>" },
};

TEST_F (CommandTest, ListedPresetsLoadSaveStarAndRenameTheirOwnFiles)
{
    for (const OddName& n : kOddNames)
    {
        SCOPED_TRACE (n.listed);
        // A folder for each pair, so the pairs never meet.
        const std::string folder = "Odd " + n.cleaned;
        const fs::path listed = bank.addPreset (folder, n.listed, 0.2f);
        const fs::path cleaned = bank.addPreset (folder, n.cleaned, 0.9f);
        store.scanAll();

        load (folder, n.listed);
        // Loading the listed name reads the listed file (0.2), not the cleaned one (0.9).
        EXPECT_EQ (program.record.values[1], 0.2f);

        program.edit1 (1, 0.4f);
        commands.savePreset();
        EXPECT_EQ (storedVolume (listed), 0.4f);
        // The backup is of the listed file too, holding its old 0.2.
        EXPECT_EQ (storedVolume (fs::path (listed).replace_extension (".bk1")), 0.2f);

        const int f = store.folderIndex (folder);
        store.toggleStar (f, store.presetIndex (f, n.listed));
        // The rescan reads the folder again, so the star must survive being matched by name to the
        // listed file.
        store.rescan (folder, false);
        EXPECT_TRUE (starred (folder, n.listed));
        EXPECT_FALSE (starred (folder, n.cleaned));

        dialogs.answerText ("Renamed");
        commands.renamePreset();
        EXPECT_EQ (current(), folder + "||Renamed");
        EXPECT_FALSE (fs::exists (listed));
        EXPECT_TRUE (fs::exists (fs::path (listed).replace_extension (".~fx")));
        // The cleaned file keeps 0.9 through the save and the rename.
        EXPECT_EQ (storedVolume (cleaned), 0.9f);
        // The star follows the preset to its new name.
        EXPECT_TRUE (starred (folder, "Renamed"));
        const std::vector<std::string> names = presets (folder);
        EXPECT_EQ (std::set<std::string> (names.begin(), names.end()), (std::set<std::string> { n.cleaned, "Renamed" }));
    }
}

TEST_F (CommandTest, DeleteSelectedPresetsDeletesTheListedFilesOnly)
{
    std::vector<OddName> names (std::begin (kOddNames), std::end (kOddNames));
    // The listed name has 29 characters, the cleaned one 28.
    names.push_back ({ "A name of thirty characters!!", "A name of thirty characters!" }); // cut to 28
    for (const OddName& n : names)
    {
        SCOPED_TRACE (n.listed);
        const std::string folder = "Odd " + n.cleaned;
        const fs::path listed = bank.addPreset (folder, n.listed, 0.2f);
        const fs::path cleaned = bank.addPreset (folder, n.cleaned, 0.9f);
        bank.addPreset (folder, "Zed", 0.5f);
        store.scanAll();
        EXPECT_TRUE (store.loadPresetNow (folder, n.listed));
        EXPECT_EQ (program.record.values[1], 0.2f);

        // Zed is loaded so the listed preset is not the current one, and is added to the
        // selection.
        load (folder, "Zed");
        store.addSelected (folder, n.listed);
        dialogs.answer (sys::Answer::yes);
        commands.deletePresets();
        // Only the cleaned preset is left, so Zed, the current preset, goes together with the
        // selected listed one.
        EXPECT_EQ (presets (folder), std::vector<std::string> { n.cleaned });
        EXPECT_TRUE (fs::exists (fs::path (listed).replace_extension (".~fx")));
        EXPECT_EQ (storedVolume (cleaned), 0.9f);
        // Cleared so the next pair's selection does not carry entries from this folder.
        store.clearSelection();
    }
}

TEST_F (CommandTest, RenameCutPasteAndRenameFolderCarryStars)
{
    auto star = [&] (const std::string& folder, const std::string& preset) {
        const int f = store.folderIndex (folder);
        store.toggleStar (f, store.presetIndex (f, preset));
    };
    star ("Other", "Lead");
    star ("Mine", "Only");

    load ("Other", "Lead");
    dialogs.answerText ("Solo");
    commands.renamePreset();
    EXPECT_TRUE (starred ("Other", "Solo"));

    // Only the current preset is selected, so the cut takes just Solo.
    store.selectCurrentOnly();
    commands.cutPresets();
    load ("Mine", "Only");
    commands.pastePresets();
    EXPECT_TRUE (starred ("Mine", "Solo"));

    dialogs.answerText ("Moved");
    commands.renameFolder();
    EXPECT_EQ (presets ("Moved"), (std::vector<std::string> { "Only", "Solo" }));
    // The star list is read again from Star.txt, so the check covers what was written to disk and
    // not only the store's memory.
    store.rescan ({}, true); // the star list read again
    EXPECT_TRUE (starred ("Moved", "Only"));
    EXPECT_TRUE (starred ("Moved", "Solo"));
    // One "folder||preset" line per star, each ending in CR LF.
    EXPECT_EQ (readFile (bank / "Star.txt"), "Moved||Only\r\nMoved||Solo\r\n");
}

TEST_F (CommandTest, DeletingTheLastPresetOfAFolderMovesToTheIntroduction)
{
    load ("Mine", "Only");
    // No answer is queued, so the question is answered No and the file stays.
    commands.deletePreset(); // No
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "Do you want to delete Only?" });
    EXPECT_TRUE (bank.exists ("Mine/Only.fxp"));

    dialogs.answer (sys::Answer::yes);
    commands.deletePreset();
    EXPECT_TRUE (bank.exists ("Mine/Only.~fx"));
    // Mine is now empty, so the current preset moves to the introduction folder's first preset.
    EXPECT_EQ (current(), "000 Introduction||01 Centre");

    load ("Other", "Pad");
    dialogs.answer (sys::Answer::yes);
    commands.deletePreset();
    // Other still has Lead, so the current preset moves to that folder's first preset instead.
    EXPECT_EQ (current(), "Other||Lead"); // the folder's first preset
}

TEST_F (CommandTest, DeleteSelectedPresetsOnlyTouchesTheCurrentFolder)
{
    bank.addPreset ("Other", "Keys");
    bank.addPreset ("Mine", "Lead");
    store.scanAll();
    load ("Other", "Keys");
    // The selection spans Other and Mine, and includes the current Keys.
    store.addSelected ("Other", "Lead");
    store.addSelected ("Other", "Pad");
    store.addSelected ("Mine", "Only");
    store.addSelected ("Other", "Keys");
    dialogs.answer (sys::Answer::yes);
    commands.deletePresets();
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "Do you want to delete the selected presets ?" });
    // Every selected preset of Other goes, the current one included; Mine's selected Only is left
    // alone.
    EXPECT_EQ (presets ("Other"), std::vector<std::string> {});
    EXPECT_TRUE (bank.exists ("Mine/Only.fxp"));
    EXPECT_TRUE (bank.exists ("Mine/Lead.fxp"));
    // Other is empty afterwards, so the current preset falls back to the introduction.
    EXPECT_EQ (current(), "000 Introduction||01 Centre");
}

TEST_F (CommandTest, PasteAppendsUnderscoreTwoOnceThenAsks)
{
    load ("Other", "Lead");
    commands.copyPresets();
    load ("Other", "Pad");
    // Pasting Lead into its own folder finds the name taken and writes Lead_2 without asking.
    commands.pastePresets();
    EXPECT_TRUE (bank.exists ("Other/Lead_2.fxp"));
    EXPECT_TRUE (dialogs.shown().empty());
    EXPECT_EQ (current(), "Other||Pad"); // the current preset is still there

    // Lead_2 is taken now too; no "_2_2" is tried, the question gets No, and the paste ends with
    // the copy problem message.
    commands.pastePresets(); // Lead exists: Lead_2, which exists too: asked, No
    EXPECT_EQ (dialogs.messages(), (std::vector<std::string> { "Other : Lead_2 already exists, do you want to overwrite it ?",
                                                               "Problem with copying to file Other:Lead_2" }));
    EXPECT_FALSE (bank.exists ("Other/Lead_2_2.fxp"));
}

TEST_F (CommandTest, APastedLongNameIsCutSoThatItsUnderscoreTwoFitsTheProgramName)
{
    // 26 characters: with "_2" the name would not fit the program's 27.
    bank.addPreset ("Other", "Abcdefghijklmnopqrstuvwxyz", 0.41f);
    // 24 letters and a two-byte character make 26 bytes, the same length as the name above.
    bank.addPreset ("Other", "abcdefghijklmnopqrstuvwx\xce\xa9", 0.42f); // 24 letters + a two-byte character
    store.scanAll();

    load ("Other", "Abcdefghijklmnopqrstuvwxyz");
    commands.copyPresets();
    commands.pastePresets();
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> {});
    // 26 characters plus "_2" would be 28, one more than 27, so the name is cut to 25 before "_2"
    // is added, giving 27.
    EXPECT_TRUE (bank.exists ("Other/Abcdefghijklmnopqrstuvwxy_2.fxp"));
    load ("Other", "Abcdefghijklmnopqrstuvwxy_2");
    EXPECT_EQ (program.record.nameText(), "Abcdefghijklmnopqrstuvwxy_2");
    EXPECT_EQ (current(), "Other||Abcdefghijklmnopqrstuvwxy_2");

    // Picked in the list (the control-clicks swap the selection to it).
    load ("Other", "Lead");
    store.toggleSelected ("Other", "Lead");
    store.toggleSelected ("Other", "abcdefghijklmnopqrstuvwx\xce\xa9");
    ASSERT_EQ (store.selectionCount(), 1);
    commands.copyPresets();
    commands.pastePresets();
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> {});
    // Cutting to 25 bytes would split the two-byte character in half, so the cut keeps 24 bytes
    // and the name becomes 26 bytes with "_2".
    EXPECT_TRUE (bank.exists ("Other/abcdefghijklmnopqrstuvwx_2.fxp")) << "cut before the whole two-byte character";
}

TEST_F (CommandTest, CopyWithOneSelectedPresetCopiesThatPresetNotTheCurrent)
{
    load ("Other", "Lead");
    // After the two toggles, Pad is the only preset selected.
    store.toggleSelected ("Other", "Lead"); // control-clicks: Lead off, Pad on
    store.toggleSelected ("Other", "Pad");
    ASSERT_EQ (store.selectionCount(), 1);
    commands.copyPresets();
    load ("Mine", "Only");
    commands.pastePresets();
    // Pad is pasted, not the current Lead, and the current preset stays Only.
    EXPECT_EQ (presets ("Mine"), (std::vector<std::string> { "Only", "Pad" }));
    EXPECT_EQ (current(), "Mine||Only");
}

TEST_F (CommandTest, CutAndPasteMovesPresetsButNotIntoTheirOwnFolder)
{
    load ("Other", "Lead");
    store.selectAllOfCurrentFolder();
    commands.cutPresets();
    // The cut presets' own folder is the target, so nothing moves and no dialog is needed.
    commands.pastePresets(); // same folder: nothing
    EXPECT_EQ (presets ("Other"), (std::vector<std::string> { "Lead", "Pad" }));
    EXPECT_EQ (current(), "Other||Lead");

    load ("Mine", "Only");
    // The clipboard outlives the cleared selection, so the paste still moves both presets.
    store.clearSelection();
    commands.pastePresets();
    EXPECT_EQ (presets ("Mine"), (std::vector<std::string> { "Lead", "Only", "Pad" }));
    EXPECT_EQ (presets ("Other"), std::vector<std::string> {});
    // The moved sources are put aside as ".~fx".
    EXPECT_TRUE (bank.exists ("Other/Lead.~fx"));
    EXPECT_EQ (current(), "Mine||Only");

    // Pasted again: the sources are gone; the paste stops at the first read.
    commands.pastePresets();
    // The moved sources are gone, so the first read fails with this message.
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "Problem loading file Other:Lead" });
}

TEST_F (CommandTest, CutWithoutAFreshCopyNeverTurnsAnOldCopyIntoACut)
{
    load ("Other", "Lead");
    commands.copyPresets();
    // The selection is emptied, so the cut below finds nothing to take.
    store.clearSelection();
    commands.cutPresets(); // nothing selected: nothing happens
    load ("Mine", "Only");
    commands.pastePresets();
    // The older copy stays a copy: the paste adds Mine/Lead and leaves the source in place.
    EXPECT_TRUE (bank.exists ("Other/Lead.fxp"));
    EXPECT_TRUE (bank.exists ("Mine/Lead.fxp"));
}

TEST_F (CommandTest, ProtectedFoldersRefuseFolderCommands)
{
    bank.addPreset ("001 Favorites", "Fav");
    bank.addPreset ("999 Unsaved Presets", "Lost");
    bank.addPreset ("999 Overflow Presets", "Many");
    store.scanAll();
    for (const auto& [folder, preset] : { std::pair { "001 Favorites", "Fav" }, std::pair { "999 Unsaved Presets", "Lost" },
                                          std::pair { "999 Overflow Presets", "Many" } })
    {
        // Each protected folder is made current in turn before the folder commands run.
        load (folder, preset);
        // A yes and a name are queued so the refusals cannot depend on a missing answer.
        dialogs.answer (sys::Answer::yes);
        dialogs.answerText ("Renamed");
        commands.deleteFolder();
        commands.renameFolder();
        commands.copyFolder();
        // All three commands refuse without showing a single dialog.
        EXPECT_TRUE (dialogs.shown().empty()) << folder;
        EXPECT_TRUE (bank.exists (folder));
        EXPECT_FALSE (bank.exists (std::string (folder) + "_copy"));
        // Resets the script and log in place, dropping the answers the refused commands left
        // unread.
        dialogs = sys::ScriptedDialogs();
    }
    EXPECT_FALSE (bank.exists ("Renamed"));
}

TEST_F (CommandTest, FavoritesStoreThePresetAsOnDisk)
{
    load ("Other", "Lead");
    program.edit1 (1, 0.99f);
    commands.saveCurrentPresetInFavorites();
    // Favorites stores the file as it is on disk (0.31), not the edited 0.99.
    EXPECT_EQ (storedVolume (bank / "001 Favorites/Lead.fxp"), 0.31f);
    EXPECT_EQ (presets ("001 Favorites"), std::vector<std::string> { "Lead" });

    store.addSelected ("Other", "Pad");
    // The current Lead and the selected Pad are both saved: Lead is taken, the question gets No,
    // and the command stops before Pad.
    commands.savePresetsInFavorites(); // Lead exists: asked, No stops
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "001 Favorites : Lead already exists, do you want to overwrite it ?" });
    EXPECT_FALSE (bank.exists ("001 Favorites/Pad.fxp"));
    dialogs.answer (sys::Answer::yes);
    commands.savePresetsInFavorites();
    EXPECT_EQ (presets ("001 Favorites"), (std::vector<std::string> { "Lead", "Pad" }));
}

TEST_F (CommandTest, NewFolderRefusesUnsafeAndExistingNames)
{
    load ("Mine", "Only");
    // Each name holds a "/" and is refused with a single message.
    for (const std::string name : { "../x", "a/b", "..", "/tmp/y" })
    {
        dialogs.clearLog();
        dialogs.answerText (name);
        commands.createNewFolder();
        ASSERT_EQ (dialogs.messages().size(), 1u) << name;
        EXPECT_NE (dialogs.messages()[0].find ("cannot contain \"/\""), std::string::npos);
    }
    EXPECT_FALSE (fs::exists (bank / "../x"));
    EXPECT_FALSE (fs::exists (bank / "a"));

    dialogs.clearLog();
    dialogs.answerText ("MINE");
    commands.createNewFolder();
    // "MINE" matches Mine in spite of its letter case.
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "Folder MINE already exists" });

    dialogs.answerText ("Fresh");
    commands.createNewFolder();
    // A new folder starts with a Default preset, while the current preset stays where it was.
    EXPECT_EQ (presets ("Fresh"), std::vector<std::string> { "Default" });
    EXPECT_EQ (current(), "Mine||Only");
}

TEST_F (CommandTest, FolderNamesTheScanWouldHideOrTheProgramCannotCarryAreRefused)
{
    load ("Other", "Pad");
    const struct
    {
        // name is what is typed, reason a part of the expected message.
        std::string name, reason;
    } refused[] = {
        { "ab", "at least 3 characters" },  { "~Old", "cannot start with \"~\"" }, { "~~~", "cannot start with \"~\"" },
        { "A||B", "cannot contain" /* "||", or on Windows "|" first */ }, { "Line\nBreak", "control characters" }, { "Tab\tName", "control characters" },
        { "Del\x7f", "control characters" }, { std::string (80, 'x'), "at most 79 characters" },
        { "D\xe9mo" /* Latin-1 */, "must be UTF-8 text" },
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.name);
        for (const bool rename : { false, true })
        {
            dialogs.clearLog();
            dialogs.answerText (r.name);
            // Rename Folder and Create New Folder share the same rules.
            rename ? commands.renameFolder() : commands.createNewFolder();
            ASSERT_EQ (dialogs.messages().size(), 1u);
            EXPECT_NE (dialogs.messages()[0].find (r.reason), std::string::npos) << dialogs.messages()[0];
            EXPECT_FALSE (fs::exists (bank / r.name));
            // Refused renames leave Other with both of its presets.
            EXPECT_EQ (presets ("Other"), (std::vector<std::string> { "Lead", "Pad" }));
            EXPECT_EQ (current(), "Other||Pad");
        }
    }
    // Three characters is the least the rules allow, so "abc" passes.
    dialogs.answerText ("abc"); // three characters are enough
    commands.renameFolder();
    EXPECT_EQ (current(), "abc||Pad");
}

TEST_F (CommandTest, RenameCopyAndDeleteFolder)
{
    load ("Other", "Pad");
    dialogs.answerText ("../Escape");
    commands.renameFolder();
    // "../Escape" is refused with one message and Other stays in place.
    EXPECT_EQ (dialogs.messages().size(), 1u);
    EXPECT_TRUE (bank.exists ("Other/Pad.fxp"));

    dialogs.answerText ("Renamed");
    commands.renameFolder();
    EXPECT_EQ (presets ("Renamed"), (std::vector<std::string> { "Lead", "Pad" }));
    // The old folder is kept as "~Other", which the store no longer lists.
    EXPECT_TRUE (bank.exists ("~Other/Pad.fxp"));
    EXPECT_EQ (store.folderIndex ("Other"), -1);
    EXPECT_EQ (current(), "Renamed||Pad");

    commands.copyFolder();
    // The copy gets "_copy" appended, and the current preset stays in the original folder.
    EXPECT_EQ (presets ("Renamed_copy"), (std::vector<std::string> { "Lead", "Pad" }));
    EXPECT_EQ (current(), "Renamed||Pad");

    dialogs.clearLog();
    dialogs.answer (sys::Answer::yes);
    commands.deleteFolder();
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "Do you want to delete folder Renamed?" });
    // Deleting likewise renames the folder with a "~" in front instead of removing it.
    EXPECT_TRUE (bank.exists ("~Renamed/Pad.fxp"));
    // With its folder gone, the current preset falls back to the introduction.
    EXPECT_EQ (current(), "000 Introduction||01 Centre");

    commands.openExplorer();
    // The open callback receives the bank folder itself.
    EXPECT_EQ (opened, std::vector<std::string> { bank.path() });
}

TEST_F (CommandTest, OverflowQuestionRedirectsToTheOverflowFolder)
{
    // 256 presets, P1000 to P1255, fill the folder.
    for (int i = 0; i < 256; ++i)
        bank.addPreset ("Full", "P" + std::to_string (1000 + i));
    store.scanAll();
    load ("Full", "P1000");
    dialogs.answerText ("Extra");
    // No answer is queued, so the overflow question gets No and nothing is written in either
    // folder.
    commands.savePresetAs(); // No: nothing written
    EXPECT_EQ (dialogs.messages(),
               std::vector<std::string> { "There are more than 256 presets in Full do you want to save the presets in overflow folder ?" });
    EXPECT_FALSE (bank.exists ("Full/Extra.fxp"));
    EXPECT_FALSE (bank.exists ("999 Overflow Presets/Extra.fxp"));

    dialogs.answerText ("Extra");
    dialogs.answer (sys::Answer::yes);
    commands.savePresetAs();
    // With Yes, the preset goes to the overflow folder and becomes the current one.
    EXPECT_EQ (current(), "999 Overflow Presets||Extra");
}

TEST_F (CommandTest, NewDefaultAndSaveInFolder)
{
    load ("Mine", "Only");
    dialogs.answerText ("Brand New");
    commands.createNewPreset();
    EXPECT_EQ (current(), "Mine||Brand New");
    // A new preset starts from the parameter table's default values.
    EXPECT_EQ (program.record.values[1], descriptorOf (1).defaultValue);

    program.edit1 (1, 0.4f);
    commands.defaultPreset();
    EXPECT_EQ (current(), "Mine||Default");
    // Default Preset writes the program's present values, the edited 0.4 included, to Default.fxp
    // and makes it current.
    EXPECT_EQ (storedVolume (bank / "Mine/Default.fxp"), 0.4f);

    // The chooser's answer ends in "/", and the folder is still found.
    dialogs.answerText (bank.path() + "Other/"); // the chooser's answer
    dialogs.answerText ("Filed");
    commands.savePresetInFolder();
    EXPECT_EQ (current(), "Other||Filed");
    // A folder outside the bank folder is ignored and the current preset stays the same.
    dialogs.answerText ((bank / "..").string()); // outside the library: nothing
    commands.savePresetInFolder();
    EXPECT_EQ (current(), "Other||Filed");
}

TEST_F (CommandTest, DefaultPresetBacksUpTheDefaultItReplaces)
{
    bank.addPreset ("Mine", "Default", 0.44f);
    store.scanAll();
    load ("Mine", "Only");
    commands.defaultPreset();
    // The Default that is replaced (0.44) is backed up, and the new Default takes Only's 0.21
    // without a question.
    EXPECT_EQ (storedVolume (bank / "Mine/Default.bk1"), 0.44f);
    EXPECT_EQ (storedVolume (bank / "Mine/Default.fxp"), 0.21f);
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (CommandTest, LoadingAnOutsideFileStoresItInTheUnsavedFolder)
{
    testsupport::TempDir outside;
    ProgramRecord r;
    r.values[1] = 0.6f;
    // The record names a folder that would leave the bank folder.
    storeRecordNames (r, "../../escape", "Inner");
    std::ofstream (outside / "Found.fxp", std::ios::binary) << encodePresetFile (r, "Inner");
    // The same record is reused for the second file, with new values and names.
    r.values[1] = 0.7f;
    storeRecordNames (r, "Other", "Inner");
    std::ofstream (outside / "Lead.fxp", std::ios::binary) << encodePresetFile (r, "Inner");

    dialogs.answerText ((outside / "Found.fxp").string());
    commands.loadPresetFromFile();
    EXPECT_EQ (dialogs.messages(),
               std::vector<std::string> { "Problem with folder or preset name, this preset will be saved in 999 Unsaved Presets" });
    // The preset is named after the file, not the "Inner" in its record.
    EXPECT_EQ (current(), "999 Unsaved Presets||Found");
    EXPECT_EQ (storedVolume (bank / "999 Unsaved Presets/Found.fxp"), 0.6f);
    // The store keeps the path of the last file loaded from outside the library.
    EXPECT_EQ (store.lastOutsideFile, (outside / "Found.fxp").string());
    EXPECT_FALSE (fs::exists (bank.path() + "../../escape"));

    // A file that names a preset of the library is simply loaded.
    dialogs.clearLog();
    dialogs.answerText ((outside / "Lead.fxp").string());
    commands.loadPresetFromFile();
    EXPECT_TRUE (dialogs.messages().empty());
    // The folder text names a library folder, and the preset takes the file's name, so Other||Lead
    // becomes current.
    EXPECT_EQ (current(), "Other||Lead");
    // The values come from the outside file (0.7), not from the library's Lead (0.31).
    EXPECT_EQ (program.current[1], 0.7f);
}

TEST_F (CommandTest, AFolderTextThatLeavesTheBankFolderIsNeverWritten)
{
    load ("Mine", "Only");
    storeRecordNames (program.record, "../../escape", "Only");
    commands.savePreset();
    // A folder text leaving the bank folder sends the save to the unsaved folder under the same
    // preset name.
    EXPECT_TRUE (bank.exists ("999 Unsaved Presets/Only.fxp"));
    EXPECT_FALSE (fs::exists (bank.path() + "../../escape"));
    // No answer is queued, yet the command shows nothing at all.
    commands.deleteFolder(); // counts as the unsaved folder: protected
    EXPECT_TRUE (dialogs.shown().empty());
}
} // namespace
