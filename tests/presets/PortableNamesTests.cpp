// Library names across systems: folder names Windows' file system cannot hold
// are refused on every system (libraries move between Linux and Windows), and
// preset files whose names are outside ASCII (and outside the ANSI code page
// on Windows) are listed, loaded, starred and put aside under their own names.

#include "Files.h"
#include "LibraryFixture.h"
#include "core/presets/PathSafety.h"
#include "core/presets/PresetCommands.h"
#include "core/presets/PresetFile.h"
#include "sys/Dialogs.h"
#include "sys/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace
{
namespace fs = std::filesystem;
using namespace kelvor;
using presettest::BankFolder;
using presettest::FakeProgram;

const std::string kHoehe = "H\xc3\xb6he";         // "Höhe"
const std::string kOmegaSweep = "\xce\xa9 Sweep"; // "Ω Sweep"
const std::string kGroesse = "Gr\xc3\xb6\xc3\x9f" "e"; // "Größe"
const std::string kDemo = "D\xc3\xa9mo";              // "Démo"

/// Everything below `root`, as UTF-8 paths relative to it.
std::set<std::string> treeOf (const fs::path& root)
{
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator (root))
        out.insert (sys::utf8FromPath (fs::relative (e.path(), root)));
    return out;
}

struct PortableNamesTest : ::testing::Test
{
    BankFolder bank;
    sys::ScriptedDialogs dialogs;
    FakeProgram program;
    BankStore store { bank.path(), dialogs, program };
    PresetCommands commands { store, [] (const std::string&) { return true; } };

    PortableNamesTest()
    {
        bank.addPreset ("000 Introduction", "01 Centre", 0.11f);
        bank.addPreset ("Mine", "Only", 0.21f);
        store.scanAll();
    }

    /// A preset file under a name given in UTF-8.
    fs::path addPreset (const std::string& folder, const std::string& preset, float volume)
    {
        const fs::path dir = sys::pathFromUtf8 (bank.path()) / sys::pathFromUtf8 (folder);
        fs::create_directories (dir);
        ProgramRecord r {};
        r.values[1] = volume;
        const fs::path file = dir / sys::pathFromUtf8 (preset + ".fxp");
        std::ofstream (file, std::ios::binary) << encodePresetFile (r, "internal name");
        return file;
    }
};

TEST (PortableNames, WindowsRulesForOneName)
{
    for (const char* bad : { "CON", "con", "aux.", "Nul.txt", "PRN .fxp", "COM1", "lpt9.x", "a:b", "x?", "a*b", "q\"t", "<x>",
                             "p|q", "back\\slash", "Dot.", "Space ", "Tab\tName" })
        EXPECT_FALSE (library::windowsNameProblem (bad).empty()) << bad;
    for (const char* good : { "CONSOLE", "Conga", "COM10", "LPT", "AUX Sends", "COM0", ".hidden", "000 Introduction", "a.b" })
        EXPECT_TRUE (library::windowsNameProblem (good).empty()) << good;
    EXPECT_TRUE (library::windowsNameProblem (kHoehe).empty());
    EXPECT_TRUE (library::isReservedDeviceName ("nul.fxp"));
    EXPECT_FALSE (library::isReservedDeviceName ("null.fxp"));
}

TEST_F (PortableNamesTest, FolderNamesWindowsCannotHoldAreRefusedWithAMessage)
{
    ASSERT_TRUE (store.loadPresetNow ("Mine", "Only"));
    const std::set<std::string> before = treeOf (bank / "");
    const struct
    {
        const char* name;
        const char* reason;
    } refused[] = {
        { "CON", "Windows reserves the names CON" }, { "aux.", "cannot end with a dot" },  { "Nul.txt", "Windows reserves" },
        { "COM1", "Windows reserves" },              { "Bass: Deep", "cannot contain any of" }, { "Why?", "cannot contain any of" },
        { "Trailing ", "cannot end with a dot or a space" }, { "a\\..\\..\\x", "cannot contain any of" },
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.name);
        for (const bool rename : { false, true })
        {
            dialogs.clearLog();
            dialogs.answerText (r.name);
            rename ? commands.renameFolder() : commands.createNewFolder();
            ASSERT_EQ (dialogs.messages().size(), 1u);
            EXPECT_NE (dialogs.messages()[0].find (r.reason), std::string::npos) << dialogs.messages()[0];
            EXPECT_NE (dialogs.messages()[0].find ("cannot be used"), std::string::npos) << dialogs.messages()[0];
            EXPECT_EQ (treeOf (bank / ""), before) << "nothing written, inside or outside the bank folder";
            EXPECT_EQ (store.currentFolderName(), "Mine");
        }
    }
    // A name that only looks like a device name is fine.
    dialogs.answerText ("CONSOLE Sends");
    commands.createNewFolder();
    EXPECT_GE (store.folderIndex ("CONSOLE Sends"), 0);
}

TEST_F (PortableNamesTest, PresetNamesOutsideAsciiAreListedLoadedStarredAndPutAside)
{
    const fs::path hoehe = addPreset ("Names", kHoehe, 0.25f);
    const fs::path omega = addPreset ("Names", kOmegaSweep, 0.75f);
    store.scanAll();

    const int f = store.folderIndex ("Names");
    ASSERT_GE (f, 0);
    EXPECT_EQ (store.presetCount (f), 2);
    const int h = store.presetIndex (f, kHoehe), o = store.presetIndex (f, kOmegaSweep);
    ASSERT_GE (h, 0);
    ASSERT_GE (o, 0);

    ASSERT_TRUE (store.loadPresetNow ("Names", kOmegaSweep));
    EXPECT_EQ (program.record.values[1], 0.75f);
    ASSERT_TRUE (store.loadPresetNowByIndex (f, h));
    EXPECT_EQ (program.record.values[1], 0.25f);

    // Stars are kept by name in Star.txt (UTF-8) and survive a rescan.
    store.toggleStar (f, o);
    store.rescan ("Names", true);
    EXPECT_TRUE (store.isStarred (store.folderIndex ("Names"), store.presetIndex (store.folderIndex ("Names"), kOmegaSweep)));
    EXPECT_FALSE (store.isStarred (store.folderIndex ("Names"), store.presetIndex (store.folderIndex ("Names"), kHoehe)));
    EXPECT_NE (testsupport::readFile (bank / "Star.txt").find ("Names||" + kOmegaSweep), std::string::npos);

    // The files on disk carry the real characters (on Windows: not the ANSI
    // code page's reading of the UTF-8 bytes).
    EXPECT_TRUE (fs::exists (sys::pathFromUtf8 (bank.path()) / "Names" / fs::path (u8"\u03a9 Sweep.fxp")));
    EXPECT_TRUE (fs::exists (sys::pathFromUtf8 (bank.path()) / "Names" / fs::path (u8"H\u00f6he.fxp")));

    // A backup and a soft deletion of a listed preset keep its name.
    PresetFiles files (dialogs);
    files.backup (sys::utf8FromPath (hoehe), sys::utf8FromPath (fs::path (hoehe).replace_extension (".bk1")));
    EXPECT_TRUE (fs::exists (fs::path (hoehe).replace_extension (".bk1")));
    files.softDeletePreset (sys::utf8FromPath (omega), sys::utf8FromPath (fs::path (omega).replace_extension (".~fx")));
    EXPECT_FALSE (fs::exists (omega));
    EXPECT_TRUE (fs::exists (fs::path (omega).replace_extension (".~fx")));
}

TEST_F (PortableNamesTest, NamesOutsideAsciiAreSavedRenamedAndCarriedByTheProgramWhole)
{
    // A new folder and a preset saved into it, both named outside ASCII.
    ASSERT_TRUE (store.loadPresetNow ("Mine", "Only"));
    dialogs.answerText (kDemo);
    commands.createNewFolder();
    ASSERT_GE (store.folderIndex (kDemo), 0) << (dialogs.messages().empty() ? "" : dialogs.messages()[0]);
    ASSERT_TRUE (store.loadPresetNow (kDemo, "Default"));
    EXPECT_EQ (store.currentFolderName(), kDemo);
    dialogs.answerText (kHoehe);
    commands.savePresetAs();
    const fs::path folder = sys::pathFromUtf8 (bank.path()) / fs::path (u8"D\u00e9mo");
    EXPECT_TRUE (fs::exists (folder / fs::path (u8"H\u00f6he.fxp")));
    EXPECT_EQ (store.currentFolderName(), kDemo);
    EXPECT_EQ (store.currentPresetName(), kHoehe) << "the program names the file it was saved to";

    // A plain Save writes that same file, not one named after the ASCII start.
    program.record.values[1] = 0.6f;
    commands.savePreset();
    ProgramRecord saved;
    ASSERT_TRUE (store.presetFiles().read (sys::utf8FromPath (folder / fs::path (u8"H\u00f6he.fxp")), kDemo, kHoehe, saved, true));
    EXPECT_EQ (saved.values[1], 0.6f);
    EXPECT_FALSE (fs::exists (folder / "H.fxp"));

    // Renamed: the file moves to the new name and stays the current preset.
    dialogs.answerText (kGroesse);
    commands.renamePreset();
    EXPECT_TRUE (fs::exists (folder / fs::path (u8"Gr\u00f6\u00dfe.fxp")));
    EXPECT_FALSE (fs::exists (folder / fs::path (u8"H\u00f6he.fxp")));
    EXPECT_EQ (store.currentPresetName(), kGroesse);
    EXPECT_EQ (program.record.nameText(), kGroesse) << "the host lists the program by its whole name";
    EXPECT_TRUE (dialogs.messages().empty()) << dialogs.messages()[0];
}

TEST_F (PortableNamesTest, SavingAProgramNamedAfterADeviceWritesItOrSaysWhyNot)
{
    // A host's state can name the program "CON"; a plain Save then either
    // writes CON.fxp (where the file system allows it) or refuses with the
    // reason, never failing without a word.
    ASSERT_TRUE (store.loadPresetNow ("Mine", "Only"));
    storeRecordNames (program.record, "Mine", "CON");
    dialogs.clearLog();
    commands.savePreset();
    const bool written = fs::exists (sys::pathFromUtf8 (bank.path()) / "Mine" / "CON.fxp");
#ifdef _WIN32
    EXPECT_FALSE (written);
    ASSERT_EQ (dialogs.messages().size(), 1u);
    EXPECT_NE (dialogs.messages()[0].find ("Windows reserves the names CON"), std::string::npos) << dialogs.messages()[0];
#else
    EXPECT_TRUE (written);
    EXPECT_TRUE (dialogs.messages().empty());
#endif
}
} // namespace
