// Where the adapter looks for KELVOR.dll on Windows: beside its module (the
// bundle's module is KELVOR.vst3, so KELVOR.dll beside it is a candidate), in
// the bundle's Contents\Resources, and under the `VST Path` registry value of
// the adapter key (as the installer writes it: with a trailing backslash, or
// naming a folder outside the ANSI code page).

#include "adapter/CoreLocation.h"

#include "sys/Paths.h"
#include "sys/SettingsFile.h"

#include <gtest/gtest.h>

using kelvor::adapter::CoreLocation;
namespace fs = std::filesystem;

TEST (CoreLocationWindows, CandidatesForTheBundleAndTheStandaloneApp)
{
    const fs::path bundle = L"C:\\Program Files\\Common Files\\VST3\\KELVOR.vst3";
    const std::vector<fs::path> vst3 =
        CoreLocation::candidates (bundle / "Contents" / "x86_64-win" / "KELVOR.vst3", "D:\\Plugins\\Tolvane\\");
    ASSERT_EQ (vst3.size(), 3u);
    EXPECT_EQ (vst3[0], bundle / "Contents" / "x86_64-win" / "KELVOR.dll");
    EXPECT_EQ (vst3[1], bundle / "Contents" / "Resources" / "KELVOR.dll");
    EXPECT_EQ (vst3[2].lexically_normal(), fs::path (L"D:\\Plugins\\Tolvane\\KELVOR\\KELVOR.dll"));

    const std::vector<fs::path> app = CoreLocation::candidates (L"C:\\Program Files\\Tolvane\\KELVOR\\KELVOR.exe", "");
    ASSERT_EQ (app.size(), 3u);
    EXPECT_EQ (app[0], fs::path (L"C:\\Program Files\\Tolvane\\KELVOR\\KELVOR.dll"));
    EXPECT_EQ (app[2], CoreLocation::installFolder (""));

    // The module itself is never a candidate (a core loaded as the module).
    EXPECT_TRUE (CoreLocation::besideModule (L"C:\\x\\KELVOR.dll").empty());
}

TEST (CoreLocationWindows, TheDefaultInstallFolderIsTheInstallersDefault)
{
    const fs::path expected = sys::vst2Dir() / "Tolvane" / "KELVOR" / "KELVOR.dll";
    EXPECT_EQ (CoreLocation::installFolder (""), expected);
    // Program Files\Steinberg\VSTplugins\Tolvane, whatever the system's drive.
    const std::string text = sys::utf8FromPath (expected);
    EXPECT_NE (text.find ("\\Steinberg\\VSTplugins\\Tolvane\\KELVOR\\KELVOR.dll"), std::string::npos) << text;
}

TEST (CoreLocationWindows, VstPathFromTheRegistryWithInstallerFormsAndNamesOutsideAscii)
{
    sys::SettingsFile key = sys::SettingsFile::forKey ("SOFTWARE\\Tolvane\\KELVOR");
    struct Case
    {
        const char* setting; // UTF-8, as the registry value reads
        const wchar_t* expected;
    };
    const Case cases[] = {
        { "C:\\Program Files\\Steinberg\\VSTplugins\\Tolvane", L"C:\\Program Files\\Steinberg\\VSTplugins\\Tolvane\\KELVOR\\KELVOR.dll" },
        { "D:\\Audio\\Tolvane\\", L"D:\\Audio\\Tolvane\\KELVOR\\KELVOR.dll" },
        { "D:\\Audio\\Tolvane\\x64\\", L"D:\\Audio\\Tolvane\\KELVOR\\KELVOR.dll" },
        { "E:\\VST", L"E:\\VST\\KELVOR\\KELVOR.dll" },
        { "E:\\Klänge \xce\xa9\\Tolvane", L"E:\\Kl\u00e4nge \u03a9\\Tolvane\\KELVOR\\KELVOR.dll" },
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE (key.writeText ("VST Path", c.setting));
        const std::string read = CoreLocation::readVstPathSetting();
        EXPECT_EQ (read, c.setting);
        EXPECT_EQ (CoreLocation::installFolder (read).lexically_normal(), fs::path (c.expected)) << c.setting;
    }
    key.remove ("VST Path");
    EXPECT_EQ (CoreLocation::readVstPathSetting(), "");
}
