/*
 * Works out where the adapter looks for the core, by path arithmetic on the adapter module's own
 * location and on the `VST Path` setting. candidates puts the four candidates in search order and
 * leaves out the ones that come out empty. readVstPathSetting supplies the setting text that
 * installFolder expects.
 */
#include "adapter/CoreLocation.h"

#include "core/settings/SettingsNames.h"
#include "sys/Paths.h"
#include "sys/SettingsFile.h"

#include <system_error>

namespace kelvor::adapter
{
namespace fs = std::filesystem;

namespace
{
bool sameFile (const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    // Equivalence needs both paths to exist; when it fails or reports an error, the weakly
    // canonical forms are compared instead.
    if (fs::equivalent (a, b, ec))
        return true;
    return fs::weakly_canonical (a, ec) == fs::weakly_canonical (b, ec);
}
} // namespace

fs::path CoreLocation::besideModule (const fs::path& module)
{
    fs::path candidate = module;
    // Only the extension changes, so on Windows .../KELVOR.vst3 becomes .../KELVOR.dll. Elsewhere,
    // a module already named KELVOR.so maps to itself and is dropped.
    candidate.replace_extension (fs::path (kCoreFileName).extension());
    if (sameFile (candidate, module))
        return {};
    return candidate;
}

fs::path CoreLocation::insideBundle (const fs::path& module)
{
    // An LV2 bundle's binary lies in the bundle folder itself, <name>.lv2/.
    if (const fs::path folder = module.parent_path(); folder.extension() == kLv2BundleExtension)
        return folder / "Resources" / kCoreFileName;

    // A VST3 bundle's module lives in <bundle>/Contents/<architecture>/.
    const fs::path archFolder = module.parent_path();
    const fs::path contents = archFolder.parent_path();
    // A module not inside a Contents folder yields a path under the module path itself.
    const fs::path bundle = contents.filename() == "Contents" ? contents.parent_path() : module;
    return bundle / "Contents" / "Resources" / kCoreFileName;
}

fs::path CoreLocation::besideProgram (const fs::path& module)
{
    const fs::path vst = sys::installedVst2Dir (module);
    // No VST 2 folder for this program means no candidate.
    return vst.empty() ? fs::path() : installFolder ((vst / "Tolvane").string());
}

fs::path CoreLocation::defaultInstallFolder() { return sys::vst2Dir() / "Tolvane"; }

fs::path CoreLocation::installFolder (const std::string& vstPathSetting)
{
    std::string folder = vstPathSetting.empty() ? sys::utf8FromPath (defaultInstallFolder()) : vstPathSetting;
    // Cuts everything after the last "Tolvane"; e.g. /opt/vst/Tolvane/old becomes
    // /opt/vst/Tolvane.
    if (const auto at = folder.rfind ("Tolvane"); at != std::string::npos)
        folder.erase (at + std::char_traits<char>::length ("Tolvane"));
    return sys::pathFromUtf8 (folder) / "KELVOR" / kCoreFileName;
}

std::string CoreLocation::readVstPathSetting()
{
    const sys::SettingsFile file = sys::SettingsFile::forKey (settings::kAdapterKey);
    const auto value = file.read (settings::kVstPath);
    if (! value || value->kind != sys::SettingsValue::Kind::text)
        return {};
    // The text and its terminating zero must fit the reader's buffer.
    if (value->text.size() + 1 > settings::kVstPathBufferSize)
        return {};
    // Anything from an embedded zero on is dropped.
    return value->text.substr (0, value->text.find ('\0'));
}

std::vector<fs::path> CoreLocation::candidates (const fs::path& module, const std::string& vstPathSetting)
{
    std::vector<fs::path> list;
    if (fs::path beside = besideModule (module); ! beside.empty())
        list.push_back (std::move (beside));
    list.push_back (insideBundle (module));
    if (fs::path installed = besideProgram (module); ! installed.empty())
        list.push_back (std::move (installed));
    list.push_back (installFolder (vstPathSetting));
    return list;
}
} // namespace kelvor::adapter
