// The installed library as the command-line tools see it: library keys, the
// install step and a render with a factory preset, as the main job runs them;
// and the install step of the user guide.

#include "Files.h"
#include "LibraryFixture.h"
#include "RunTool.h"
#include "core/settings/SettingsNames.h"
#include "core/settings/SettingsStore.h"
#include "core/presets/LibraryKey.h"
#include "core/settings/SettingsNames.h"
#include "core/settings/SettingsStore.h"
#include "render/SoundFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace
{
namespace fs = std::filesystem;
using namespace kelvor::library;
using testsupport::runTool;
using testsupport::ToolRun;

TEST (LibraryKeys, FindPresetsLikeTheLibraryDoes)
{
    presettest::BankFolder bank;
    bank.addPreset ("000 Introduction", "02 Snap Left");
    bank.addPreset ("Mine", "Odd.Name");
    bank.addPreset ("Mine", "Upper");
    fs::rename (bank / "Mine/Upper.fxp", bank / "Mine/Upper.FXP");

    EXPECT_EQ (findLibraryPreset (bank.path(), "000 Introduction||02 Snap Left").path, bank.path() + "000 Introduction/02 Snap Left.fxp");
    EXPECT_EQ (findLibraryPreset (bank.path(), "000 introduction/02 SNAP LEFT").path, bank.path() + "000 Introduction/02 Snap Left.fxp");
    EXPECT_EQ (findLibraryPreset (bank.path(), "Mine||Odd.Name").path, bank.path() + "Mine/Odd.Name.fxp");
    // A listed name that is not a clean file name finds its own file, not the cleaned one.
    bank.addPreset ("Mine", "P-1");
    fs::copy_file (bank / "Mine/P-1.fxp", bank / "Mine/P:1.fxp");
    EXPECT_EQ (findLibraryPreset (bank.path(), "Mine||P:1").path, bank.path() + "Mine/P:1.fxp");
    EXPECT_EQ (findLibraryPreset (bank.path(), "Mine||P-1").path, bank.path() + "Mine/P-1.fxp");

    const struct
    {
        std::string bank, key, error;
    } refused[] = {
        { bank.path(), "Mine||Nothing", "the library folder \"Mine\" has no preset \"Nothing\"" },
        { bank.path(), "Mine||Upper", "the library folder \"Mine\" has no preset \"Upper\"" },
        { bank.path(), "Gone||P", "has no folder \"Gone\"" },
        { bank.path(), "..||KELVOR Bank Folder", "\"..\" is not a folder of the library" },
        { bank.path(), "../x||y", "\"../x\" is not a folder of the library" },
        { bank.path(), "Mine||", "\"\" is not a preset name" },
        { "BAD_FOLDER/", "Mine||Odd.Name", "no preset library is installed" },
    };
    for (const auto& r : refused)
    {
        const KeyLookup found = findLibraryPreset (r.bank, r.key);
        EXPECT_EQ (found.path, "") << r.key;
        EXPECT_NE (found.error.find (r.error), std::string::npos) << found.error;
    }

    EXPECT_TRUE (looksLikeLibraryKey ("A||B"));
    EXPECT_TRUE (looksLikeLibraryKey ("000 Introduction/02 Snap Left"));
    EXPECT_FALSE (looksLikeLibraryKey ("presets/right.fxp"));
    EXPECT_FALSE (looksLikeLibraryKey ("right"));
    EXPECT_FALSE (looksLikeLibraryKey ((bank / "Mine/Odd.Name.fxp").string()));
}

/// Mean level of the right channel after the first 1000 frames.
double rightLevel (const fs::path& file)
{
    render::SoundFileReader reader (file.string());
    std::vector<float> frames ((size_t) reader.frames() * (size_t) reader.channels());
    reader.read (frames.data(), reader.frames());
    double sum = 0;
    int64_t n = 0;
    for (int64_t i = 1000; i < reader.frames(); ++i, ++n)
        sum += std::fabs (frames[(size_t) (i * reader.channels() + 1)]);
    return n > 0 ? sum / (double) n : 0.0;
}

TEST (InstalledLibrary, RendersWithAFactoryPresetAfterTheInstallStep)
{
    // The test process's data and settings folders are temporary (TestMain).
    testsupport::TempDir dir;
    ASSERT_EQ (runTool ({ KELVOR_SETUP_PATH, "--install-library", KELVOR_FACTORY_LIBRARY }, dir.path()).exitCode, 0) ;
    EXPECT_TRUE (fs::exists (fs::path (std::getenv ("KELVOR_DATA_DIR")) / "KELVOR Bank Folder/000 Introduction/01 Centre Stage.fxp"));

    auto render = [&] (const std::string& preset, const fs::path& out) {
        return runTool ({ KELVOR_RENDER_PATH, "--plugin", KELVOR_SO_PATH, "--quiet", "--preset", preset, KELVOR_TEST_SIGNAL, out.string() },
                        dir.path());
    };
    const ToolRun centre = render ("000 Introduction||01 Centre Stage", dir / "centre.wav");
    ASSERT_EQ (centre.exitCode, 0) << centre.err;
    const ToolRun left = render ("000 Introduction/02 Snap Left", dir / "left.wav");
    ASSERT_EQ (left.exitCode, 0) << left.err;
    EXPECT_GT (rightLevel (dir / "centre.wav"), 0.01);
    EXPECT_LT (rightLevel (dir / "left.wav"), 1e-4); // the pan sprang to the left at once

    const ToolRun missing = render ("000 Introduction||99 Nothing", dir / "none.wav");
    EXPECT_NE (missing.exitCode, 0);
    EXPECT_NE (missing.err.find ("has no preset \"99 Nothing\""), std::string::npos) << missing.err;
    EXPECT_FALSE (fs::exists (dir / "none.wav"));
}
TEST (InstalledLibrary, AHostTriggeredSweepStartsWithTheTransportAsInAHost)
{
    // "17 Starts With The Song": lazy mode "L > R Saw" started by the host's
    // transport. Rendered as a host plays it (set up while stopped, then the
    // transport starts with the file), the pan sweeps to the right and back
    // every quarter note; with the transport kept stopped it stays parked at
    // the left.
    testsupport::TempDir dir;
    const std::string preset = std::string (KELVOR_FACTORY_LIBRARY) + "/000 Introduction/17 Starts With The Song.fxp";
    auto render = [&] (const fs::path& out, std::vector<std::string> extra) {
        std::vector<std::string> args { KELVOR_RENDER_PATH, "--plugin", KELVOR_SO_PATH, "--quiet", "--preset", preset };
        args.insert (args.end(), extra.begin(), extra.end());
        args.insert (args.end(), { KELVOR_TEST_SIGNAL, out.string() });
        return runTool (args, dir.path());
    };
    for (const char* block : { "512", "7" })
    {
        const ToolRun playing = render (dir / "playing.wav", { "--block", block });
        ASSERT_EQ (playing.exitCode, 0) << playing.err;
        const ToolRun stopped = render (dir / "stopped.wav", { "--block", block, "--stopped" });
        ASSERT_EQ (stopped.exitCode, 0) << stopped.err;
        EXPECT_GT (rightLevel (dir / "playing.wav"), 0.01) << "block " << block;
        EXPECT_LT (rightLevel (dir / "stopped.wav"), 1e-4) << "block " << block;
    }
}

TEST (InstalledLibrary, TheInstallStepKeepsABankFolderSettingThatNamesAnotherUsableLibrary)
{
    testsupport::TempDir dir;
    presettest::BankFolder chosen; // a library the user chose
    chosen.addPreset ("000 Introduction", "Mine");
    fs::create_directories (dir / "Empty Bank Folder");
    const std::string installed = (fs::path (std::getenv ("KELVOR_DATA_DIR")) / "KELVOR Bank Folder").string();

    kelvor::SettingsStore settings;
    auto setting = [&] { return settings.readText (kelvor::settings::kBankFolderDir, kelvor::settings::kBankFolderDirBufferSize); };
    auto install = [&] (const std::string& current, bool replace) {
        settings.writeText (kelvor::settings::kBankFolderDir, current);
        std::vector<std::string> args { KELVOR_SETUP_PATH, "--install-library", KELVOR_FACTORY_LIBRARY };
        if (replace)
            args.push_back ("--replace-bank-folder");
        return runTool (args, dir.path());
    };

    // Settings that name no usable library are pointed at the installed one.
    for (const std::string& unusable : { std::string ("BAD_FOLDER"), std::string(), (dir / "Gone Bank Folder").string(),
                                         (dir / "Empty Bank Folder").string(), (chosen / "000 Introduction").string() })
    {
        EXPECT_EQ (install (unusable, false).exitCode, 0) << unusable;
        EXPECT_EQ (setting(), installed) << unusable;
    }

    const ToolRun kept = install (chosen.path(), false);
    EXPECT_EQ (kept.exitCode, 0) << kept.err;
    EXPECT_EQ (setting(), chosen.path());
    EXPECT_NE (kept.out.find ("BankFolderDir stays " + chosen.path()), std::string::npos) << kept.out;

    EXPECT_EQ (install (chosen.path(), true).exitCode, 0);
    EXPECT_EQ (setting(), installed);
}
} // namespace

namespace
{
TEST (InstalledHelp, TheUserGuideIsInstalledAndNamedByHelpDirUnlessTheUserChoseAnother)
{
    testsupport::TempDir dir;
    const fs::path guide = fs::path (KELVOR_SOURCE_DIR) / "docs/user-guide/KELVOR User Guide.html";
    kelvor::SettingsStore settings;
    settings.writeText (kelvor::settings::kHelpDir, dir.path().string()); // what an engine writes when it finds none: a folder

    const ToolRun run = runTool ({ KELVOR_SETUP_PATH, "--install-help", guide.string() }, dir.path());
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const fs::path installed = fs::path (std::getenv ("KELVOR_DATA_DIR")) / "KELVOR User Guide.html";
    EXPECT_EQ (testsupport::readFile (installed), testsupport::readFile (guide));
    EXPECT_EQ (settings.readText (kelvor::settings::kHelpDir, kelvor::settings::kShortTextBufferSize), installed.string());

    // A guide the user chose stays; a guide that cannot be read is an error.
    const fs::path mine = dir / "mine.html";
    std::ofstream (mine) << "<p>mine</p>";
    settings.writeText (kelvor::settings::kHelpDir, mine.string());
    EXPECT_EQ (runTool ({ KELVOR_SETUP_PATH, "--install-help", guide.string() }, dir.path()).exitCode, 0);
    EXPECT_EQ (settings.readText (kelvor::settings::kHelpDir, kelvor::settings::kShortTextBufferSize), mine.string());
    const ToolRun missing = runTool ({ KELVOR_SETUP_PATH, "--install-help", (dir / "none.html").string() }, dir.path());
    EXPECT_NE (missing.exitCode, 0);
    EXPECT_NE (missing.err.find ("cannot read the user guide"), std::string::npos) << missing.err;
}
} // namespace
