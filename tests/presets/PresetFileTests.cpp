// Preset files: layout, name cleaning, reading rules, atomic writes, backups,
// soft deletion and the star list.

#include "Files.h"
#include "LibraryFixture.h"
#include "core/model/TextCodec.h"
#include "sys/Files.h"
#include "core/presets/LibraryNames.h"
#include "core/presets/PresetFile.h"
#include "core/presets/StarList.h"
#include "sys/Dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <limits>
#include <set>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace
{
namespace fs = std::filesystem;
using namespace kelvor;
using presettest::BankFolder;
using testsupport::readFile;

std::string folderText (const ProgramRecord& r) { return decodeText (r.values.data(), kFolderNameFirstSlot, kFolderNameSlots); }
std::string presetText (const ProgramRecord& r) { return decodeText (r.values.data(), kPresetNameFirstSlot, kPresetNameSlots); }

struct PresetFileTest : ::testing::Test
{
    BankFolder bank;
    sys::ScriptedDialogs dialogs;
    PresetFiles files { dialogs };

    std::string path (const std::string& folder, const std::string& preset) const
    {
        return presetFilePath (bank.path(), folder, preset, library::kPresetExtension);
    }
};

// Round trip through write and read: the value pattern, the exact byte layout of the file, the
// clamping of out-of-range values and that a successful write touches no dialog.
TEST_F (PresetFileTest, WriteAndReadBackReproduceEveryValueAndTheLayout)
{
    bank.addFolder ("Mine");
    ProgramRecord source;
    // Values spread over 0..1 with a tiny per-slot offset, so a lossy encoding would show; for
    // example slot 1 gives 919/999 plus 1e-7.
    for (size_t i = 0; i < source.values.size(); ++i)
        source.values[i] = (float) ((i * 7919) % 1000) / 999.0f + 1e-7f * (float) (i % 3);
    // Slots 3 to 5 are out of range on purpose: -0.25 must read back as 0, and 1.75 and NaN as 1.
    source.values[3] = -0.25f;
    source.values[4] = 1.75f;
    source.values[5] = std::numeric_limits<float>::quiet_NaN();

    // The first flag asks before overwriting (the overwrite test turns it off to skip the
    // question); the file does not exist yet, so no dialog is expected either way.
    ASSERT_TRUE (files.write ("Mine", "Wide Pan", path ("Mine", "Wide Pan"), source, true, true));
    // The written record carries both names in its text slots.
    EXPECT_EQ (folderText (source), "Mine");
    EXPECT_EQ (presetText (source), "Wide Pan");

    // The whole file is 1080 bytes; the size field at offset 4 holds 1072, the length less the
    // first eight bytes (magic and the size field itself); all fields are big-endian.
    const std::string bytes = readFile (bank / "Mine/Wide Pan.fxp");
    ASSERT_EQ (bytes.size(), 1080u);
    EXPECT_EQ (bytes.substr (0, 4), "CcnK");
    EXPECT_EQ (bytes.substr (4, 4), std::string ("\0\0\x04\x30", 4)); // 1072
    EXPECT_EQ (bytes.substr (8, 4), "FxCk");
    EXPECT_EQ (bytes.substr (12, 4), std::string ("\0\0\0\1", 4));
    EXPECT_EQ (bytes.substr (16, 4), "KlVr");
    EXPECT_EQ (bytes.substr (20, 4), std::string ("\0\0\0\1", 4));
    EXPECT_EQ (bytes.substr (24, 4), std::string ("\0\0\x01\0", 4)); // 256
    // The preset name sits at offset 28 with a terminating zero; the record's own text slots are
    // checked separately through presetText.
    EXPECT_EQ (bytes.substr (28, 9), std::string ("Wide Pan\0", 9));

    ProgramRecord back;
    // The last flag lets read report a failure in a dialog; the failure test turns it off to read
    // silently.
    ASSERT_TRUE (files.read (path ("Mine", "Wide Pan"), "Mine", "Wide Pan", back, true));
    for (size_t i = 0; i < back.values.size(); ++i)
    {
        if (i == 3)
            EXPECT_EQ (back.values[i], 0.0f);
        else if (i == 4 || i == 5)
            EXPECT_EQ (back.values[i], 1.0f) << "slot " << i; // clamped; NaN reads 1
        else
            EXPECT_EQ (back.values[i], source.values[i]) << "slot " << i; // bit-exact
    }
    EXPECT_EQ (back.nameText(), "Wide Pan");
    EXPECT_TRUE (dialogs.shown().empty());
}

// The cleaning rule keeps at most 28 bytes, turns path and shell characters into spaces and ':'
// into '-', strips leading spaces but keeps trailing ones, and stops at a control byte or at bytes
// that are not valid UTF-8.
TEST (PresetNames, CleaningRuleAndFilePath)
{
    const struct
    {
        std::string name, clean;
    } cases[] = {
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12" }, // 30 characters -> 28
        { "Left/Right", "Left Right" },
        { "Time: 1/4", "Time- 1 4" },
        { "a\"b*c?d|e<f>g\\h", "a b c d e f g h" },
        { "   Leading", "Leading" },
        { "Trailing  ", "Trailing  " },
        { "Bell\x07Tail", "Bell" },
        { "Caf\xC3\xA9", "Caf\xC3\xA9" },                                   // UTF-8 kept
        { "Caf\xE9 au lait", "Caf" },                                       // a Latin-1 byte ends it
        { std::string (27, 'A') + "\xC3\xA9", std::string (27, 'A') },      // a character that would not fit whole
        { std::string (26, 'A') + "\xC3\xA9", std::string (26, 'A') + "\xC3\xA9" },
        { "\xE2\x82\xAC 5", "\xE2\x82\xAC 5" },                              // "€ 5"
        { "a\xED\xA0\x80" "b", "a" },                                         // an encoded surrogate is not UTF-8
        { "     ", "" },
        { "../../etc/passwd", ".. .. etc passwd" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sanitizePresetName (c.name), c.clean) << c.name;

    // A trailing slash on the bank folder does not double the separator, and the preset name is
    // cleaned before it joins the path.
    EXPECT_EQ (presetFilePath ("/b/KELVOR Bank Folder/", "Mine", "A/B", ".fxp"), "/b/KELVOR Bank Folder/Mine/A B.fxp");
    // A name that cleans to nothing leaves only the extension as the file name.
    EXPECT_EQ (presetFilePath ("/b/KELVOR Bank Folder", "Mine", "   ", ".bk1"), "/b/KELVOR Bank Folder/Mine/.bk1");
}

TEST_F (PresetFileTest, FolderNamesThatLeaveTheBankFolderGiveNoPathAndNoFile)
{
    // Parent and current folder, a nested or absolute path and an empty name are all refused.
    for (const std::string folder : { "../x", "..", ".", "a/b", "/etc", "" })
    {
        EXPECT_EQ (presetFilePath (bank.path(), folder, "P", ".fxp"), "") << folder;
        EXPECT_EQ (libraryFolderPath (bank.path(), folder), "") << folder;
        ProgramRecord r;
        // Writing to the empty path must fail without asking or reporting anything, and must
        // create nothing outside the bank.
        EXPECT_FALSE (files.write (folder, "P", presetFilePath (bank.path(), folder, "P", ".fxp"), r, false, true));
    }
    EXPECT_FALSE (fs::exists (bank / "../x"));
    EXPECT_TRUE (dialogs.shown().empty()); // an empty path fails silently
}

// The magic and program count in the header are not checked on read, and the text slots are
// rewritten from the folder and preset the caller passes.
TEST_F (PresetFileTest, ReadingTakesNamesFromTheLibraryAndIgnoresTheHeader)
{
    bank.addFolder ("Mine");
    ProgramRecord stored;
    stored.values[1] = 0.25f;
    storeRecordNames (stored, "Elsewhere", "Inner Name");
    std::string image = encodePresetFile (stored, "Inner Name");
    // Offsets 0 and 24 are the magic and the count seen in the layout test.
    image.replace (0, 4, "XXXX");                   // other magic
    image.replace (24, 4, std::string ("\0\0\0\7", 4)); // other count
    std::ofstream (bank / "Mine/Outer.fxp", std::ios::binary) << image;

    ProgramRecord r;
    ASSERT_TRUE (files.read (path ("Mine", "Outer"), "Mine", "Outer", r, true));
    EXPECT_EQ (r.values[1], 0.25f);
    EXPECT_EQ (folderText (r), "Mine");
    EXPECT_EQ (presetText (r), "Outer");
    EXPECT_EQ (r.nameText(), "Outer");

    // The reader's sentinel keeps what the file carries.
    ProgramRecord kept;
    // With this folder sentinel the folder text stored in the file survives, while the preset text
    // still comes from the caller.
    ASSERT_TRUE (files.read (path ("Mine", "Outer"), library::kDontWriteFileName, "Outer", kept, true));
    EXPECT_EQ (folderText (kept), "Elsewhere");
    EXPECT_EQ (presetText (kept), "Outer");
}

// A file one byte too short, a missing file and a folder in place of the file all fail the same
// way and must leave the target record exactly as it was.
TEST_F (PresetFileTest, ShortMissingAndInvalidFilesChangeNothing)
{
    bank.addFolder ("Mine");
    std::ofstream (bank / "Mine/Short.fxp", std::ios::binary) << std::string (1079, '\0');
    fs::create_directory (bank / "Mine/Dir.fxp");

    ProgramRecord r;
    r.values[1] = 0.125f;
    r.setName ("Before");
    const ProgramRecord before = r;
    for (const std::string preset : { "Short", "Missing", "Dir" })
    {
        dialogs.clearLog();
        EXPECT_FALSE (files.read (path ("Mine", preset), "Mine", preset, r, true)) << preset;
        // Each failure reports once, as "Problem loading file" followed by folder:preset.
        EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "Problem loading file Mine:" + preset });
    }
    dialogs.clearLog();
    // With the report flag off, or with the unknown-folder sentinel as the folder, a failure stays
    // silent.
    EXPECT_FALSE (files.read (path ("Mine", "Short"), "Mine", "Short", r, false));
    EXPECT_FALSE (files.read (path ("Mine", "Short"), library::kUnknownFolder, "Short", r, true));
    EXPECT_TRUE (dialogs.shown().empty());
    // Comparing raw bytes also catches changes to the name and to any padding, not just the
    // values.
    EXPECT_EQ (std::memcmp (&r, &before, sizeof r), 0);
}

// "No" cancels the write and leaves the old bytes; "yes" replaces them; with the question flag off
// the file is replaced without a second dialog.
TEST_F (PresetFileTest, OverwriteAsksAndOnlyYesReplaces)
{
    const fs::path file = bank.addPreset ("Mine", "Taken", 0.3f);
    const std::string old = readFile (file);
    ProgramRecord r;
    r.values[1] = 0.9f;

    dialogs.answer (sys::Answer::no);
    EXPECT_FALSE (files.write ("Mine", "Taken", path ("Mine", "Taken"), r, true, true));
    EXPECT_EQ (readFile (file), old);
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].text, "Mine : Taken already exists, do you want to overwrite it ?");
    EXPECT_EQ (dialogs.shown()[0].buttons, sys::Buttons::yesNo);

    dialogs.answer (sys::Answer::yes);
    EXPECT_TRUE (files.write ("Mine", "Taken", path ("Mine", "Taken"), r, true, true));
    EXPECT_NE (readFile (file), old);
    EXPECT_TRUE (files.write ("Mine", "Taken", path ("Mine", "Taken"), r, false, true)); // no question
    EXPECT_EQ (dialogs.shown().size(), 2u);
}

#ifndef _WIN32 // a file-size limit (setrlimit) exists only on POSIX systems
// A write that breaks off part-way must leave the old preset, report the failure, keep the source
// record as it was and leave no other file behind.
TEST_F (PresetFileTest, AWriteThatFailsHalfWayKeepsTheOldPresetAndSaysSo)
{
    const fs::path file = bank.addPreset ("Mine", "Keep", 0.3f);
    const std::string old = readFile (file);
    ProgramRecord r;
    r.values[1] = 0.9f;

    // A file-size limit makes the disk "full" after 512 bytes of the new file.
    struct rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which would end the process; ignoring it turns the
    // overrun into a failed write.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);
    const bool written = files.write ("Mine", "Keep", path ("Mine", "Keep"), r, false, true);
    // The limit and the signal handler are restored before the checks, so later file work in the
    // test is not cut off at 512 bytes.
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (written);
    EXPECT_EQ (readFile (file), old);
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "Problem saving file Mine:Keep" });
    // A successful write stores both names into the source record, as the round-trip test shows; a
    // failed one must not.
    EXPECT_EQ (presetText (r), ""); // the source record is untouched too
    // Only Keep.fxp may remain: no temporary file and no backup from the failed write.
    for (const auto& entry : fs::directory_iterator (bank / "Mine"))
        EXPECT_EQ (entry.path().filename(), "Keep.fxp"); // no temporary left behind

    // A folder that does not exist fails the same way.
    dialogs.clearLog();
    EXPECT_FALSE (files.write ("Gone", "P", path ("Gone", "P"), r, false, true));
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "Problem saving file Gone:P" });
}
#endif

TEST_F (PresetFileTest, BackupAndSoftDeletionRenameAndNeverErase)
{
    const fs::path file = bank.addPreset ("Mine", "Old", 0.3f);
    const std::string bytes = readFile (file);
    // A backup is a copy with identical bytes; a missing source gives no backup and no error.
    PresetFiles::backup (file.string(), (bank / "Mine/Old.bk1").string());
    EXPECT_EQ (readFile (bank / "Mine/Old.bk1"), bytes);
    PresetFiles::backup ((bank / "Mine/Nothing.fxp").string(), (bank / "Mine/Nothing.bk1").string());
    EXPECT_FALSE (bank.exists ("Mine/Nothing.bk1"));

    // Soft deletion renames the preset to the .~fx extension, so its bytes survive under the new
    // name.
    PresetFiles::softDeletePreset (file.string(), (bank / "Mine/Old.~fx").string());
    EXPECT_FALSE (bank.exists ("Mine/Old.fxp"));
    EXPECT_EQ (readFile (bank / "Mine/Old.~fx"), bytes);

    // A second deletion of a folder of the same name keeps the first one.
    EXPECT_TRUE (PresetFiles::softDeleteFolder (bank.path(), "Mine"));
    bank.addFolder ("Mine");
    EXPECT_TRUE (PresetFiles::softDeleteFolder (bank.path(), "Mine"));
    EXPECT_TRUE (bank.exists ("~Mine/Old.~fx"));
    EXPECT_TRUE (bank.exists ("~Mine (2)"));
    EXPECT_FALSE (bank.exists ("Mine"));
    // A folder name that leaves the bank folder is refused.
    EXPECT_FALSE (PresetFiles::softDeleteFolder (bank.path(), "../Mine"));
}

TEST_F (PresetFileTest, AWriteThatReplacesAPresetKeepsItsBackupOrWritesNothing)
{
    const fs::path file = bank.addPreset ("Mine", "Old", 0.3f);
    const std::string first = readFile (file);
    ProgramRecord r;
    r.values[1] = 0.7f;
    // Replacing an existing preset first copies the old bytes to the .bk1 file beside it.
    ASSERT_TRUE (files.write ("Mine", "Old", file.string(), r, false, true));
    EXPECT_EQ (readFile (bank / "Mine/Old.bk1"), first);
    const std::string second = readFile (file);
    EXPECT_NE (second, first);
    ASSERT_TRUE (files.write ("Mine", "New", path ("Mine", "New"), r, false, true));
    EXPECT_FALSE (bank.exists ("Mine/New.bk1")) << "nothing replaced, nothing to back up";

    // The backup cannot be written (a folder holds its name): the preset stays as it was.
    fs::remove (bank / "Mine/Old.bk1");
    // A folder named like the backup makes the backup fail, and then the preset itself must not be
    // replaced.
    fs::create_directory (bank / "Mine/Old.bk1");
    r.values[1] = 0.9f;
    EXPECT_FALSE (files.write ("Mine", "Old", file.string(), r, false, true));
    EXPECT_EQ (dialogs.messages(), std::vector<std::string> { "Problem saving file Mine:Old" });
    EXPECT_EQ (readFile (file), second);
}

TEST_F (PresetFileTest, StarListLinesAndLineEndings)
{
    const std::string file = bank.path() + "Star.txt";
    // Each pair is written as folder||preset with a CRLF after it, even when the preset name
    // itself holds "||".
    ASSERT_TRUE (writeStarList (file, { { "000 Introduction", "01 Centre" }, { "Mine", "A||B" } }));
    EXPECT_EQ (readFile (file), "000 Introduction||01 Centre\r\nMine||A||B\r\n");

    // Reading splits at LF and drops a CR before it, so "\n\r\n" yields an empty line, and a last
    // line without a break is still kept.
    std::ofstream (file, std::ios::binary) << "F||P\nx\n\r\nG||Q\r\nNoSeparator";
    EXPECT_EQ (readStarList (file), (std::vector<std::string> { "F||P", "x", "", "G||Q", "NoSeparator" }));
    EXPECT_TRUE (readStarList (bank.path() + "Missing.txt").empty());
}

// Star lines are matched against the library's presets, joining up to the given number of
// neighbouring lines with a line break and trying the different "||" positions as the
// folder/preset split.
TEST (StarLines, FindNamesHoldingTheSeparatorOrLineBreaks)
{
    // The library's presets, as folder||preset pairs (the key form is only for the table).
    const std::set<std::pair<std::string, std::string>> library = {
        { "Plain", "P" }, { "A||B", "P" }, { "Mine", "X||Y" }, { "Line\nBreak", "P" }, { "Two\nBreaks\nHere", "Q||R" },
    };
    // Each case gives the raw lines, the most line breaks a name may span and the pairs expected
    // to be accepted, in order.
    const struct
    {
        std::vector<std::string> lines;
        int maxLineBreaks;
        std::vector<std::pair<std::string, std::string>> starred;
    } cases[] = {
        { { "Plain||P" }, 0, { { "Plain", "P" } } },
        { { "A||B||P" }, 0, { { "A||B", "P" } } },     // the first "||" names no folder
        { { "Mine||X||Y" }, 0, { { "Mine", "X||Y" } } }, // the first one does
        { { "Line", "Break||P", "Plain||P" }, 1, { { "Line\nBreak", "P" }, { "Plain", "P" } } },
        { { "Line", "Break||P" }, 0, {} }, // no name holds a line break: lines stay lines
        { { "Two", "Breaks", "Here||Q||R" }, 2, { { "Two\nBreaks\nHere", "Q||R" } } },
        { { "x", "", "Nope||P", "Plain" }, 2, {} },
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<std::string, std::string>> starred;
        // The callback accepts a split only if that exact pair is in the library, and records each
        // accepted pair so order and count can be compared.
        matchStarLines (c.lines, c.maxLineBreaks, [&] (std::string_view folder, std::string_view preset) {
            if (! library.contains ({ std::string (folder), std::string (preset) }))
                return false;
            starred.emplace_back (folder, preset);
            return true;
        });
        EXPECT_EQ (starred, c.starred) << c.lines.front();
    }
}
} // namespace
