// The settings store and its file backend.

#include "core/settings/SettingsStore.h"
#include "sys/Paths.h"
#include "sys/SettingsFile.h"

#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using namespace kelvor;
namespace names = kelvor::settings;
using testsupport::readFile;

// Creates the parent directories first; binary mode keeps the text free of newline translation.
void writeFile (const fs::path& p, const std::string& text)
{
    fs::create_directories (p.parent_path());
    std::ofstream (p, std::ios::binary) << text;
}

// Each test gets a fresh store whose files go under config inside its own temporary directory.
class SettingsStoreTest : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    fs::path dir = tmp / "config";
    SettingsStore store { dir };
};

TEST (SettingsFileTest, KeysMapToOneFileEach)
{
    EXPECT_EQ (sys::SettingsFile::pathForKey ("/c", names::kMainKey), fs::path ("/c/Kelvr.conf"));
    EXPECT_EQ (sys::SettingsFile::pathForKey ("/c", names::kControllerMapKey), fs::path ("/c/Kelvr.Midi.conf"));
    EXPECT_EQ (sys::SettingsFile::pathForKey ("/c", names::kAdapterKey), fs::path ("/c/KELVOR.conf"));
}

TEST (SettingsFileTest, DefaultStoreUsesTheConfigDirectory)
{
    testsupport::TempDir tmp;
    // Saves the variable and puts it back afterwards. An unset variable comes back as an empty
    // value, not as unset.
    const char* old = std::getenv ("KELVOR_CONFIG_DIR");
    const std::string saved = old != nullptr ? old : "";
    setenv ("KELVOR_CONFIG_DIR", (tmp / "cfg").c_str(), 1);
    {
        SettingsStore store;
        EXPECT_TRUE (store.writeNumber (names::kMidiChannel, 3));
    }
    setenv ("KELVOR_CONFIG_DIR", saved.c_str(), 1);
    // The file stays where the store put it, under the directory chosen when the store was built.
    EXPECT_NE (readFile (tmp / "cfg" / "Kelvr.conf").find ("\nMidi Channel = number:3\n"), std::string::npos);
}

TEST_F (SettingsStoreTest, FreshUserGetsTheDefaultsWritten)
{
    // In an empty directory, startUp returns the defaults and also writes them back to the file.
    const StartupSettings s = store.startUp();
    const std::string home = sys::homeDir().string();
    EXPECT_EQ (s.bankFolderDir, "BAD_FOLDER/");
    EXPECT_EQ (s.helpDir, home);
    EXPECT_EQ (s.ecsDir, home);
    EXPECT_EQ (s.midiChannel, -1);
    for (int32_t entry : s.controllerMap)
        EXPECT_EQ (entry, 0);

    // Written back (without the separator).
    EXPECT_EQ (store.readText (names::kBankFolderDir, names::kBankFolderDirBufferSize), "BAD_FOLDER");
    EXPECT_EQ (store.readText (names::kHelpDir, names::kShortTextBufferSize), home);
    EXPECT_EQ (store.readText (names::kEcsDir, names::kShortTextBufferSize), home);

    for (const char* flag : { names::kMidiPreset, names::kMidiBank, names::kMidiCapture, names::kToolTip, names::kKey })
        EXPECT_TRUE (store.readFlag (flag, true)) << flag;
    EXPECT_EQ (store.readScreenSize(), 0);
    // The controller-map file is not created until a map entry is written.
    EXPECT_FALSE (fs::exists (dir / "Kelvr.Midi.conf"));

    const std::string text = readFile (dir / "Kelvr.conf");
    // rfind with position 0 can only match at the very start, so this checks that the file begins
    // with '#'.
    EXPECT_EQ (text.rfind ("#", 0), 0u) << "a comment header";
    EXPECT_NE (text.find ("\nBankFolderDir = text:BAD_FOLDER\n"), std::string::npos) << text;

    // A stored folder gets the separator in memory only.
    ASSERT_TRUE (store.writeText (names::kBankFolderDir, "/lib/KELVOR Bank Folder"));
    EXPECT_EQ (store.startUp().bankFolderDir, "/lib/KELVOR Bank Folder/");
    EXPECT_EQ (store.readText (names::kBankFolderDir, 255), "/lib/KELVOR Bank Folder");
}

TEST_F (SettingsStoreTest, FlagRule)
{
    struct Case
    {
        const char* stored; // nullptr: missing
        bool withDefaultYes, withDefaultNo;
    };
    // Only exact "Y" or "N" is recognised. A missing value, lowercase, "YES", trailing spaces or
    // an empty text all yield the caller's default. For example, "y" reads as true with default
    // yes and false with default no.
    const Case cases[] = {
        { nullptr, true, false }, { "Y", true, true },   { "N", false, false }, { "y", true, false },
        { "n", true, false },     { "YES", true, false }, { "n ", true, false }, { "N ", true, false },
        { "", true, false },      { "Y ", true, false },
    };
    for (const Case& c : cases)
    {
        // The missing case works only because it comes first, before any write; each later case
        // overwrites the previous value.
        if (c.stored != nullptr)
        {
            ASSERT_TRUE (store.writeText (names::kMidiCapture, c.stored));
        }
        EXPECT_EQ (store.readFlag (names::kMidiCapture, true), c.withDefaultYes) << '"' << (c.stored ? c.stored : "missing") << '"';
        EXPECT_EQ (store.readFlag (names::kMidiCapture, false), c.withDefaultNo) << '"' << (c.stored ? c.stored : "missing") << '"';
    }
    // A flag stored as a number is not recognised either.
    ASSERT_TRUE (store.writeNumber (names::kBig150, 1));
    EXPECT_FALSE (store.readFlag (names::kBig150, false));

    ASSERT_TRUE (store.writeFlag (names::kKey, false));
    // writeFlag stores its flag as the text "Y" or "N".
    EXPECT_EQ (store.readText (names::kKey, 127), "N");
    ASSERT_TRUE (store.writeFlag (names::kKey, true));
    EXPECT_EQ (store.readText (names::kKey, 127), "Y");
}

TEST_F (SettingsStoreTest, ScreenSize)
{
    // Lowercase "y" is not a recognised flag, so the size stays 0.
    ASSERT_TRUE (store.writeText (names::kBig150, "y"));
    EXPECT_EQ (store.readScreenSize(), 0);
    ASSERT_TRUE (store.writeFlag (names::kBig150, true));
    EXPECT_EQ (store.readScreenSize(), 1);
    ASSERT_TRUE (store.writeFlag (names::kBig200, true));
    EXPECT_EQ (store.readScreenSize(), 2); // both yes: 200 %

    // Setting size 0 writes "Y" to kBig100 and "N" to the other two; size 1 moves the "Y" to
    // kBig150.
    ASSERT_TRUE (store.setScreenSize (0));
    EXPECT_EQ (store.readText (names::kBig100, 127), "Y");
    EXPECT_EQ (store.readText (names::kBig150, 127), "N");
    EXPECT_EQ (store.readText (names::kBig200, 127), "N");
    EXPECT_EQ (store.readScreenSize(), 0);
    ASSERT_TRUE (store.setScreenSize (1));
    EXPECT_EQ (store.readScreenSize(), 1);
    EXPECT_EQ (store.readText (names::kBig100, 127), "N");
    ASSERT_TRUE (store.setScreenSize (7)); // only the three "N"
    EXPECT_EQ (store.readScreenSize(), 0);
    EXPECT_EQ (store.readText (names::kBig100, 127), "N");
}

TEST_F (SettingsStoreTest, MidiChannelDecoding)
{
    // Stored channels 1 to 16 map to filters 0 to 15. Anything else, including 0, negative values
    // and INT32_MIN, maps to -1. All three readers must agree.
    const std::pair<int32_t, int32_t> cases[] = { { 3, 2 }, { 1, 0 }, { 16, 15 }, { 0, -1 }, { 17, -1 }, { -5, -1 }, { INT32_MIN, -1 } };
    for (auto [stored, filter] : cases)
    {
        ASSERT_TRUE (store.writeNumber (names::kMidiChannel, stored));
        EXPECT_EQ (store.readMidiChannelFilter(), filter) << stored;
        EXPECT_EQ (store.startUp().midiChannel, filter) << stored;
        EXPECT_EQ (store.readMidiSwitches().midiChannel, filter) << stored;
    }
    // Reading the filter leaves the stored number unchanged, even at INT32_MIN.
    EXPECT_EQ (store.readNumber (names::kMidiChannel), INT32_MIN);
}

TEST_F (SettingsStoreTest, TextsMustFitTheirBuffer)
{
    // 300 characters do not fit a 255-byte buffer, so the text reads as empty. startUp then
    // replaces it with the default and writes that back.
    const std::string long300 (300, 'a');
    ASSERT_TRUE (store.writeText (names::kBankFolderDir, long300));
    EXPECT_EQ (store.readText (names::kBankFolderDir, 255), "");
    EXPECT_EQ (store.startUp().bankFolderDir, "BAD_FOLDER/");
    EXPECT_EQ (store.readText (names::kBankFolderDir, 255), "BAD_FOLDER");

    // A buffer of n bytes holds at most n - 1 characters plus the terminating zero: 254 fit in 255
    // and 255 do not. Likewise 126 fit in 127 and 127 do not, so startUp falls back to the home
    // directory for ecsDir and writes it back.
    ASSERT_TRUE (store.writeText (names::kBankFolderDir, std::string (254, 'b')));
    EXPECT_EQ (store.readText (names::kBankFolderDir, 255), std::string (254, 'b'));
    EXPECT_EQ (store.startUp().bankFolderDir, std::string (254, 'b') + "/");
    ASSERT_TRUE (store.writeText (names::kBankFolderDir, std::string (255, 'b')));
    EXPECT_EQ (store.readText (names::kBankFolderDir, 255), "");

    ASSERT_TRUE (store.writeText (names::kHelpDir, std::string (126, 'h')));
    ASSERT_TRUE (store.writeText (names::kEcsDir, std::string (127, 'e')));
    const StartupSettings s = store.startUp();
    EXPECT_EQ (s.helpDir, std::string (126, 'h'));
    EXPECT_EQ (s.ecsDir, sys::homeDir().string());
    EXPECT_EQ (store.readText (names::kEcsDir, 127), sys::homeDir().string());

    // The std::string holds 7 bytes including a zero byte; only "abc", the part before the zero,
    // is stored.
    ASSERT_TRUE (store.writeText (names::kHelpDir, std::string ("abc\0def", 7)));
    EXPECT_EQ (store.readText (names::kHelpDir, 127), "abc"); // written up to the zero
}

TEST_F (SettingsStoreTest, ValuesKeepTheirKind)
{
    // A value read as the other kind yields "" or 0, whatever it holds.
    ASSERT_TRUE (store.writeNumber (names::kBankFolderDir, 5));
    EXPECT_EQ (store.readText (names::kBankFolderDir, 255), "");
    ASSERT_TRUE (store.writeText (names::kMidiChannel, "3"));
    EXPECT_EQ (store.readNumber (names::kMidiChannel), 0);
    EXPECT_EQ (store.readNumber ("never written"), 0);
    EXPECT_EQ (store.readText ("never written", 255), "");
}

TEST_F (SettingsStoreTest, ControllerMapEntries)
{
    for (int slot = 0; slot < 129; ++slot)
        EXPECT_EQ (store.readMapEntry (slot), 0);
    for (int slot = 0; slot < 129; slot += 2)
        ASSERT_TRUE (store.writeMapEntry (slot, (slot * 7) % 255 + 1));
    for (int slot = 0; slot < 129; ++slot)
        EXPECT_EQ (store.readMapEntry (slot), slot % 2 == 0 ? (slot * 7) % 255 + 1 : 0) << slot;
    const StartupSettings s = store.startUp();
    for (int slot = 0; slot < 129; ++slot)
        EXPECT_EQ (s.controllerMap[size_t (slot)], store.readMapEntry (slot));

    EXPECT_FALSE (store.writeMapEntry (129, 1));
    EXPECT_FALSE (store.writeMapEntry (-1, 1));
    EXPECT_EQ (store.readMapEntry (129), 0);
    // Map entries live in their own file, named by slot number, so slot "0" is not found in the
    // main key.
    EXPECT_NE (readFile (dir / "Kelvr.Midi.conf").find ("\n128 = number:"), std::string::npos);
    EXPECT_EQ (store.readText ("0", 255), "") << "not in the main key";

    // The key deleted while running: every entry reads 0 again.
    fs::remove (dir / "Kelvr.Midi.conf");
    EXPECT_EQ (store.readMapEntry (0), 0);
}

TEST_F (SettingsStoreTest, VstPathOfTheAdapterKey)
{
    // Read from the adapter key's own file. 255 characters are accepted here and 256 read as
    // empty.
    EXPECT_EQ (store.readVstPath(), "");
    sys::SettingsFile adapter = sys::SettingsFile::forKey (dir, names::kAdapterKey);
    ASSERT_TRUE (adapter.writeText (names::kVstPath, std::string (255, 'p')));
    EXPECT_EQ (store.readVstPath(), std::string (255, 'p'));
    ASSERT_TRUE (adapter.writeText (names::kVstPath, std::string (256, 'p')));
    EXPECT_EQ (store.readVstPath(), "");
    EXPECT_TRUE (fs::exists (dir / "KELVOR.conf"));
}

TEST_F (SettingsStoreTest, TwoStoresSeeEachOthersWrites)
{
    SettingsStore other { dir };
    ASSERT_TRUE (store.writeFlag (names::kMidiBank, false));
    // A write through one store is visible to a read through the other without any reload call.
    EXPECT_FALSE (other.readFlag (names::kMidiBank, true));
    ASSERT_TRUE (other.writeNumber (names::kMidiChannel, 10));
    EXPECT_EQ (store.readNumber (names::kMidiChannel), 10);
    ASSERT_TRUE (other.writeMapEntry (64, 3));
    EXPECT_EQ (store.readMapEntry (64), 3);
    EXPECT_FALSE (store.readFlag (names::kMidiBank, true)) << "the other's write kept it";
}

TEST (SettingsFileTest, FormatIsReadableAndRoundTrips)
{
    testsupport::TempDir tmp;
    sys::SettingsFile f (tmp / "k.conf", "SOFTWARE\\Tolvane\\Kelvr");
    // Contains a backslash, a newline, a carriage return, a tab, '=', '#' and trailing spaces, all
    // of which must survive a write and a read.
    const std::string tricky = "a\\b\nc\rd\te= #x  ";
    ASSERT_TRUE (f.writeText ("BankFolderDir", "/home/u/KELVOR Bank Folder"));
    ASSERT_TRUE (f.writeNumber ("Midi Channel", 3));
    ASSERT_TRUE (f.writeText ("Odd = name ", tricky));
    ASSERT_TRUE (f.writeText ("#hash", "n "));
    const std::string text = readFile (f.path());
    EXPECT_NE (text.find ("\nBankFolderDir = text:/home/u/KELVOR Bank Folder\n"), std::string::npos) << text;
    EXPECT_NE (text.find ("\nMidi Channel = number:3\n"), std::string::npos) << text;
    // Three header lines plus one line per value; the newline and carriage return inside `tricky`
    // do not add lines.
    EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), 3 + 4) << text; // header + one line per value

    EXPECT_EQ (f.read ("Odd = name ")->text, tricky);
    EXPECT_EQ (f.read ("#hash")->text, "n ");
    EXPECT_EQ (f.read ("midi channel")->number, 3) << "names ignore case, as in the registry";
    // Names must match whole: "Midi" does not find "Midi Channel".
    EXPECT_FALSE (f.read ("Midi"));

    // Rewriting a value replaces it in place; the same value does not rewrite the file.
    ASSERT_TRUE (f.writeText ("MIDI CHANNEL", "x"));
    EXPECT_EQ (f.read ("Midi Channel")->kind, sys::SettingsValue::Kind::text);
    // The value changed kind in place, so there are still 4 entries.
    EXPECT_EQ (f.readAll().size(), 4u);
    const sys::SettingsStamp before = f.stamp();
    ASSERT_TRUE (f.writeText ("Midi Channel", "x"));
    // Writing a value that is already stored leaves the file's stamp unchanged; removing one
    // changes it.
    EXPECT_EQ (f.stamp(), before);
    ASSERT_TRUE (f.remove ("Midi Channel"));
    EXPECT_FALSE (f.read ("Midi Channel"));
    EXPECT_NE (f.stamp(), before);
}

TEST (SettingsFileTest, HandWrittenFileParses)
{
    // Lines starting with '#' or ';', blank lines and CRLF endings are skipped. "garbage line",
    // "12x", 4294967296 (which needs more than 32 bits) and the "float" kind are dropped.
    // 4294967291 is 2^32 - 5 and reads as -5. In HelpDir only \x41 becomes "A"; the other
    // backslashes stay. That leaves three distinct names.
    const auto entries = sys::SettingsFile::parse ("# comment\r\n"
                                                   "  ; another\n"
                                                   "\n"
                                                   "Midi Channel=number: 4294967291\r\n"
                                                   "Key =   text:N\n"
                                                   "garbage line\n"
                                                   "Bad = number:12x\n"
                                                   "Big = number:4294967296\n"
                                                   "Kind = float:1\n"
                                                   "HelpDir = text:C:\\Users\\a\\x41\n"
                                                   "Key = text:Y");
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (sys::SettingsFile::find (entries, "Midi Channel")->number, -5);
    EXPECT_EQ (sys::SettingsFile::find (entries, "Key")->text, "Y") << "the last one wins";
    EXPECT_EQ (sys::SettingsFile::find (entries, "HelpDir")->text, "C:\\Users\\aA");
}

TEST (SettingsFileTest, WritesThatCannotHappenReportFailure)
{
    testsupport::TempDir tmp;
    // `plain` is a file, so the store's directory below it cannot be created and every write
    // fails.
    writeFile (tmp / "plain", "not a folder");
    SettingsStore store { tmp / "plain" / "sub" };
    EXPECT_FALSE (store.writeText (names::kHelpDir, "x"));
    EXPECT_EQ (store.readText (names::kHelpDir, 127), "");
    const StartupSettings s = store.startUp(); // failed writes ignored, in-memory values used
    EXPECT_EQ (s.bankFolderDir, "BAD_FOLDER/");
    EXPECT_EQ (s.helpDir, sys::homeDir().string());

    // A file too big to be a settings file is not read and never replaced.
    sys::SettingsFile big (tmp / "big.conf");
    // 2 << 20 is 2 MiB of '#' after the 13-byte line. The size check afterwards shows that the
    // failed write left the file untouched.
    writeFile (big.path(), "Key = text:Y\n" + std::string (2 << 20, '#'));
    EXPECT_FALSE (big.read ("Key"));
    EXPECT_FALSE (big.writeText ("Key", "N"));
    EXPECT_EQ (fs::file_size (big.path()), 13u + (2u << 20));
}

/// Two processes writing different values at the same time lose none of them.
TEST_F (SettingsStoreTest, ConcurrentWritersInTwoProcessesLoseNothing)
{
    // Two child processes each write 40 distinct numbers to the main file while the parent writes
    // 40 map entries; every value must survive.
    constexpr int kPerWriter = 40;
    pid_t children[2];
    for (int w = 0; w < 2; ++w)
    {
        children[w] = fork();
        ASSERT_GE (children[w], 0);
        if (children[w] == 0)
        {
            SettingsStore mine { dir };
            bool ok = true;
            for (int i = 0; i < kPerWriter; ++i)
                ok = mine.writeNumber ("W" + std::to_string (w) + "." + std::to_string (i), i) && ok;
            // _exit, so the child reports through its exit status without running the parent's
            // test-framework teardown.
            _exit (ok ? 0 : 1);
        }
    }
    for (int i = 0; i < kPerWriter; ++i) // and this process writes too
        ASSERT_TRUE (store.writeMapEntry (i, i + 1));
    for (pid_t c : children)
    {
        int status = 0;
        ASSERT_EQ (waitpid (c, &status, 0), c);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kPerWriter; ++i)
            EXPECT_EQ (store.readNumber ("W" + std::to_string (w) + "." + std::to_string (i)), i);
    for (int i = 0; i < kPerWriter; ++i)
        EXPECT_EQ (store.readMapEntry (i), i + 1);
}

/// A writer killed at any moment leaves the old or the new file, never a broken one.
TEST_F (SettingsStoreTest, KilledWriterNeverLeavesAHalfWrittenFile)
{
    const std::string path (200, 'p');
    // The 200-character folder, the channel and the 40 fillers must all read back after every
    // kill, and readAll must find at least these 42 entries.
    ASSERT_TRUE (store.writeText (names::kBankFolderDir, path));
    ASSERT_TRUE (store.writeNumber (names::kMidiChannel, 0));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE (store.writeNumber ("Filler " + std::to_string (i), i));

    // A fixed seed makes the kill delays the same on every run.
    std::mt19937 random (12345);
    int roundsWithWrites = 0;
    for (int round = 0; round < 25; ++round)
    {
        // Resets the channel to 0 at the start of each round, so a nonzero value after the kill is
        // counted as a write seen from the child.
        ASSERT_TRUE (store.writeNumber (names::kMidiChannel, 0));
        int started[2];
        ASSERT_EQ (pipe (started), 0);
        const pid_t child = fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            SettingsStore mine { dir };
            for (int32_t n = 1;; ++n)
            {
                mine.writeNumber (names::kMidiChannel, n);
                mine.writeText (names::kHelpDir, std::string (size_t (n % 100), 'h'));
                if (n == 1) // written once: from now on it may be killed anywhere
                    (void) ! write (started[1], "w", 1);
            }
        }
        char byte = 0;
        close (started[1]);
        // Blocks until the child has finished its first pair of writes.
        ASSERT_EQ (read (started[0], &byte, 1), 1);
        close (started[0]);
        // Kills the child after a random delay of 0 to 15 ms, while it is somewhere in its endless
        // write loop.
        usleep (std::uniform_int_distribution<useconds_t> (0, 15000) (random));
        kill (child, SIGKILL);
        waitpid (child, nullptr, 0);

        const auto entries = sys::SettingsFile (dir / "Kelvr.conf").readAll();
        ASSERT_EQ (store.readText (names::kBankFolderDir, 255), path) << "round " << round;
        ASSERT_EQ (store.readNumber ("Filler 39"), 39) << "round " << round;
        ASSERT_GE (entries.size(), 42u) << "round " << round;
        const std::string text = readFile (dir / "Kelvr.conf");
        // The file must end with a newline.
        ASSERT_EQ (text.back(), '\n') << "round " << round;
        roundsWithWrites += store.readNumber (names::kMidiChannel) != 0 ? 1 : 0;
    }
    EXPECT_GT (roundsWithWrites, 0) << "the writer was always killed before its first write";
    // The next write that changes the file removes what a killed writer left
    // behind (a value no writer has written: an unchanged one rewrites nothing).
    ASSERT_TRUE (store.writeNumber ("After the kills", 1));
    // After that write, no file whose name contains ".tmp" may remain in the directory.
    for (const auto& e : fs::directory_iterator (dir))
        EXPECT_EQ (e.path().filename().string().find (".tmp"), std::string::npos) << e.path();
}
} // namespace
