// Where the adapter looks for the core: beside its module (never the module
// itself), in its bundle's resources, and in the install folder of the settings.

#include "adapter/CoreLocation.h"

#include "sys/Paths.h"
#include "sys/SettingsFile.h"

#include <gtest/gtest.h>

#include <fstream>

using kelvor::adapter::CoreLocation;
namespace fs = std::filesystem;

TEST (CoreLocation, CandidatesForAVst3BundleAnLv2BundleAndTheStandaloneApp)
{
    const fs::path bundleModule = "/home/u/.vst3/KELVOR.vst3/Contents/x86_64-linux/KELVOR.so";
    const std::vector<fs::path> vst3 = CoreLocation::candidates (bundleModule, "/opt/plugins/Tolvane");
    ASSERT_EQ (vst3.size(), 2u); // beside the module is the module itself
    EXPECT_EQ (vst3[0], "/home/u/.vst3/KELVOR.vst3/Contents/Resources/KELVOR.so");
    EXPECT_EQ (vst3[1], "/opt/plugins/Tolvane/KELVOR/KELVOR.so");

    // An LV2 bundle keeps the core in its Resources, beside the manifest.
    const std::vector<fs::path> lv2 = CoreLocation::candidates ("/home/u/.lv2/KELVOR.lv2/libKELVOR.so", "");
    ASSERT_EQ (lv2.size(), 2u); // beside the module is the module itself
    EXPECT_EQ (lv2[0], "/home/u/.lv2/KELVOR.lv2/Resources/KELVOR.so");
    EXPECT_EQ (lv2[1], CoreLocation::installFolder (""));

    const std::vector<fs::path> app = CoreLocation::candidates ("/opt/kelvor/bin/KELVOR", "/opt/plugins/Tolvane");
    ASSERT_EQ (app.size(), 4u);
    EXPECT_EQ (app[0], "/opt/kelvor/bin/KELVOR.so");
    EXPECT_EQ (app[1], "/opt/kelvor/bin/KELVOR/Contents/Resources/KELVOR.so");
    // An app in a bin folder uses its own installation's core before the user's.
    EXPECT_EQ (app[2], "/opt/kelvor/lib/vst/Tolvane/KELVOR/KELVOR.so");
    EXPECT_EQ (app[3], "/opt/plugins/Tolvane/KELVOR/KELVOR.so");
    EXPECT_EQ (CoreLocation::besideProgram ("/usr/bin/KELVOR"), "/usr/lib/vst/Tolvane/KELVOR/KELVOR.so");
    EXPECT_EQ (CoreLocation::besideProgram ("/work/build/adapter/Standalone/KELVOR"), "");

    // A module with another name looks for a core of its own name beside it.
    EXPECT_EQ (CoreLocation::besideModule ("/x/KELVOR.vst3"), "/x/KELVOR.so");
}

TEST (CoreLocation, InstallFolderDropsWhatFollowsTheLastMakerName)
{
    struct Case
    {
        const char* setting;
        const char* expected;
    };
    const Case cases[] = {
        { "/mnt/d/Tolvane/Plugins", "/mnt/d/Tolvane/KELVOR/KELVOR.so" },
        { "/a/Tolvane/b/Tolvane/c/d", "/a/Tolvane/b/Tolvane/KELVOR/KELVOR.so" },
        { "/opt/vst", "/opt/vst/KELVOR/KELVOR.so" },
        { "/opt/vst/", "/opt/vst/KELVOR/KELVOR.so" },
        { "/x/TolvaneExtra", "/x/Tolvane/KELVOR/KELVOR.so" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CoreLocation::installFolder (c.setting).lexically_normal(), fs::path (c.expected)) << c.setting;

    EXPECT_EQ (CoreLocation::installFolder (""), sys::homeDir() / ".vst" / "Tolvane" / "KELVOR" / "KELVOR.so");
}

TEST (CoreLocation, VstPathSettingIsReadFromTheAdapterKey)
{
    sys::SettingsFile key = sys::SettingsFile::forKey ("SOFTWARE\\Tolvane\\KELVOR");
    ASSERT_TRUE (key.path().string().starts_with (sys::configDir().string())) << "settings outside the test's folder";
    EXPECT_EQ (key.path().filename(), "KELVOR.conf");

    key.remove ("VST Path");
    EXPECT_EQ (CoreLocation::readVstPathSetting(), "");

    ASSERT_TRUE (key.writeText ("VST Path", "/srv/audio/Tolvane/x64"));
    EXPECT_EQ (CoreLocation::readVstPathSetting(), "/srv/audio/Tolvane/x64");

    ASSERT_TRUE (key.writeText ("VST Path", std::string (255, 'p')));
    EXPECT_EQ (CoreLocation::readVstPathSetting(), std::string (255, 'p'));
    ASSERT_TRUE (key.writeText ("VST Path", std::string (256, 'p'))); // does not fit the 256-byte buffer
    EXPECT_EQ (CoreLocation::readVstPathSetting(), "");

    ASSERT_TRUE (key.writeNumber ("VST Path", 5));
    EXPECT_EQ (CoreLocation::readVstPathSetting(), "");
    key.remove ("VST Path");
}
