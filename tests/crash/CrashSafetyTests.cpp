// Crash-safe saves, shown by killing a writer: kelvor-save-loop saves a
// preset (with its backup), the star list, settings values and a
// controller-map file the way the plug-in does, version after version; it is killed with SIGKILL at a random
// moment, and then every file must be a whole version (the one before the
// kill or the one it was writing), and the library, its stars and the
// settings must load without a "Problem" message. KELVOR_KILL_ROUNDS sets
// how many kills (default 60).

#include "LibraryFixture.h"
#include "SaveVersions.h"

#include "core/midi/EcsFile.h"
#include "core/model/TextCodec.h"
#include "core/presets/PresetFile.h"
#include "core/presets/PresetLibrary.h"
#include "core/presets/StarList.h"
#include "core/settings/SettingsNames.h"
#include "core/settings/SettingsStore.h"
#include "sys/Dialogs.h"
#include "sys/Files.h"
#include "sys/SettingsFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace kelvor;
using namespace crashtest;
namespace fs = std::filesystem;

int killRounds()
{
    const char* rounds = std::getenv ("KELVOR_KILL_ROUNDS");
    const int n = rounds != nullptr ? std::atoi (rounds) : 0;
    return n > 0 ? n : 60;
}

/// Starts the save loop and returns once it has saved its first version.
pid_t startSaveLoop (const std::string& bank, const fs::path& config, int64_t firstVersion)
{
    int out[2];
    if (pipe (out) != 0)
        return -1;
    const std::string version = std::to_string (firstVersion);
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2 (out[1], STDOUT_FILENO);
        close (out[0]);
        close (out[1]);
        execl (KELVOR_SAVE_LOOP_PATH, KELVOR_SAVE_LOOP_PATH, bank.c_str(), config.c_str(), version.c_str(), (char*) nullptr);
        _exit (127);
    }
    close (out[1]);
    char ready[6] = {};
    const bool started = pid > 0 && read (out[0], ready, 5) == 5;
    close (out[0]);
    return started ? pid : -1;
}

/// The version a preset file holds, or none when it is not a whole one.
std::optional<int64_t> presetVersion (const fs::path& file)
{
    const auto bytes = sys::files::readWhole (file, 1 << 20);
    if (! bytes || bytes->size() != presetfile::kFileSize || bytes->compare (0, 4, "CcnK") != 0)
        return std::nullopt;
    const auto record = presetFromFileImage (*bytes);
    if (! record)
        return std::nullopt;
    const float v = record->values[1];
    for (int slot = 40; slot < 60; ++slot)
        if (record->values[(size_t) slot] != v)
            return std::nullopt;
    if (decodeText (record->values.data(), kPresetNameFirstSlot, kPresetNameSlots) != kPreset
        || decodeText (record->values.data(), kFolderNameFirstSlot, kFolderNameSlots) != kFolder)
        return std::nullopt;
    const auto k = (int64_t) std::llround ((double) v * 1000000.0);
    return presetValue (k) == v ? std::optional<int64_t> (k) : std::nullopt;
}

/// Whether "Star.txt" is a whole version: four CR LF lines naming the four
/// presets of one version.
bool wholeStarList (const fs::path& file)
{
    const auto text = sys::files::readWhole (file, 1 << 20);
    if (! text || text->size() < 2 || text->substr (text->size() - 2) != "\r\n")
        return false;
    std::set<std::string> lines;
    for (const std::string& line : splitStarList (*text))
        lines.insert (line);
    for (int64_t k = 0; k < kStarPresets; ++k)
    {
        std::set<std::string> expected;
        for (int i : starredIn (k))
            expected.insert (kStarFolder + "||" + starPresetName (i));
        if (lines == expected && splitStarList (*text).size() == (size_t) kStarsPerVersion)
            return true;
    }
    return false;
}

/// Every line of a settings file parses (none is dropped as unreadable).
bool wholeSettingsFile (const fs::path& file)
{
    const auto text = sys::files::readWhole (file, 1 << 20);
    if (! text || text->empty() || text->back() != '\n')
        return false;
    size_t valueLines = 0;
    for (const std::string& line : splitStarList (*text)) // the same line splitting
        valueLines += (! line.empty() && line[0] != '#') ? 1 : 0;
    return sys::SettingsFile::parse (*text).size() == valueLines;
}

/// The user-interface side of a library that must not meet a problem.
class NoProblems final : public sys::Dialogs
{
public:
    std::vector<std::string> seen;
    sys::Answer messageBox (const std::string& text, sys::Buttons b) override
    {
        seen.push_back (text);
        return sys::unanswered (b);
    }
    std::string textInput (const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string openFile (const std::string&, const sys::FileFilter&, const std::string&, const std::string&) override { return {}; }
    std::string saveFile (const std::string&, const sys::FileFilter&, const std::string&, const std::string&, const std::string&,
                          bool) override
    {
        return {};
    }
    std::string chooseFolder (const std::string&, const std::string&) override { return {}; }
};
} // namespace

TEST (CrashSafety, EverySaveIsWholeAfterSigkillAndTheLibraryLoadsWithoutProblems)
{
    presettest::BankFolder bank;
    for (const char* special : { "001 Favorites", "999 Unsaved Presets", "999 Overflow Presets" })
        bank.addFolder (special);
    bank.addPreset (kFolder, "01 First");
    for (int i = 0; i < kStarPresets; ++i)
        bank.addPreset (kStarFolder, starPresetName (i));
    testsupport::TempDir config;
    SettingsStore (config.path()).writeText (settings::kBankFolderDir, bank.path());

    const fs::path preset = bank / (kFolder + "/" + kPreset + ".fxp");
    const fs::path backup = bank / (kFolder + "/" + kPreset + ".bk1");
    const fs::path stars = bank / "Star.txt";
    const fs::path mainSettings = sys::SettingsFile::pathForKey (config.path(), settings::kMainKey);
    const fs::path mapSettings = sys::SettingsFile::pathForKey (config.path(), settings::kControllerMapKey);

    std::mt19937 random (16);
    const int rounds = killRounds();
    int64_t lastPreset = 0;
    std::set<std::string> leftovers; // temporary files of writes a kill cut short
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("kill " + std::to_string (round + 1));
        const pid_t writer = startSaveLoop (bank.path(), config.path(), lastPreset + 1);
        ASSERT_GT (writer, 0) << "kelvor-save-loop did not start";
        std::this_thread::sleep_for (std::chrono::microseconds (random() % 20000));
        ASSERT_EQ (kill (writer, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ (waitpid (writer, &status, 0), writer);
        ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << "the writer stopped by itself";

        // Each file is a whole version, and none went back in time.
        const auto presetNow = presetVersion (preset);
        ASSERT_TRUE (presetNow.has_value()) << "the preset file is not a whole version";
        EXPECT_GE (*presetNow, lastPreset);
        lastPreset = *presetNow;
        if (fs::exists (backup))
        {
            const auto backupNow = presetVersion (backup);
            ASSERT_TRUE (backupNow.has_value()) << "the backup is not a whole version";
            EXPECT_LE (*backupNow, *presetNow);
        }
        EXPECT_TRUE (wholeStarList (stars)) << sys::files::readWhole (stars, 1 << 20).value_or ("(missing)");
        EXPECT_TRUE (wholeSettingsFile (mainSettings));
        EXPECT_TRUE (wholeSettingsFile (mapSettings));
        const auto ecsNow = ecs::readFile (config.path() / kEcsFile);
        ASSERT_TRUE (ecsNow.has_value()) << "the controller-map file is not a whole version";
        EXPECT_EQ (*ecsNow, ecsEntries ((*ecsNow)[0]));

        // The library, its stars and the settings load without a problem.
        NoProblems dialogs;
        presettest::FakeProgram program;
        {
            PresetLibrary library (bank.path(), dialogs, program);
            EXPECT_TRUE (library.startUp());
            for (const std::string& m : library.takePendingMessages())
                ADD_FAILURE() << m;
            auto session = library.session();
            EXPECT_GE (session.store.presetIndex (session.store.folderIndex (kFolder), kPreset), 0);
            EXPECT_EQ (session.store.starredPresets (session.store.folderIndex (kStarFolder)).size(), (size_t) kStarsPerVersion);
        }
        EXPECT_TRUE (dialogs.seen.empty()) << dialogs.seen.front();

        SettingsStore settings (config.path());
        const StartupSettings s = settings.startUp();
        EXPECT_EQ (s.bankFolderDir, bank.path());
        EXPECT_EQ (s.helpDir.rfind ("version ", 0), 0u) << s.helpDir;
        const int64_t k = std::atoll (s.helpDir.c_str() + 8);
        EXPECT_EQ (s.helpDir, helpText (k));
        const int32_t channel = settings.readNumber (settings::kMidiChannel);
        EXPECT_TRUE (channel >= 0 && channel <= 16) << channel;

        for (const auto& entry : fs::recursive_directory_iterator (bank.path()))
            if (sys::files::isTemporaryName (entry.path().filename().string()))
                leftovers.insert (entry.path().string());
        for (const auto& entry : fs::directory_iterator (config.path()))
            if (sys::files::isTemporaryName (entry.path().filename().string()))
                leftovers.insert (entry.path().string());
    }
    std::printf ("crash safety: %d kills, %lld preset versions saved, %zu kills cut a write short (its temporary file stays hidden "
                 "until a later scan removes it); every file whole after every kill\n",
                 rounds, (long long) lastPreset, leftovers.size());
}
