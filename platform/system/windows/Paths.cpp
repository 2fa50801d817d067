/*
 * Resolves per-user and plug-in folders on Windows and converts between UTF-8 text and wide native
 * paths. Most lookups try an environment variable first, then the shell's known folder, then a
 * fixed fallback. configDir and dataDir both fall back to the same roaming AppData subfolder
 * unless their own variable is set.
 */
#include "sys/Paths.h"

#include "WideText.h"

#include <iterator>
#include <shlobj.h>
#include <windows.h>

namespace sys
{
namespace
{
/// A known folder of the current user (for example FOLDERID_RoamingAppData).
std::filesystem::path knownFolder (REFKNOWNFOLDERID id)
{
    PWSTR raw = nullptr;
    std::filesystem::path out;
    if (SHGetKnownFolderPath (id, KF_FLAG_DEFAULT, nullptr, &raw) == S_OK && raw != nullptr)
        out = std::filesystem::path (std::wstring (raw));
    // The shell's buffer is freed on every path; CoTaskMemFree ignores null, so a failed lookup
    // needs no separate branch.
    CoTaskMemFree (raw);
    return out;
}

std::filesystem::path fromEnvironment (const wchar_t* name)
{
    // An unset variable and an empty one both come back empty here, so both mean "not set".
    const std::string value = win::environment (name);
    return value.empty() ? std::filesystem::path() : pathFromUtf8 (value);
}

std::filesystem::path appData()
{
    std::filesystem::path p = knownFolder (FOLDERID_RoamingAppData);
    // Without the known folder, the usual layout under the profile folder is assumed.
    return p.empty() ? homeDir() / "AppData" / "Roaming" : p;
}
} // namespace

std::filesystem::path pathFromUtf8 (std::string_view utf8) { return std::filesystem::path (win::wide (utf8)); }

std::string utf8FromPath (const std::filesystem::path& path) { return win::utf8 (path.native()); }

std::filesystem::path homeDir()
{
    if (auto p = fromEnvironment (L"USERPROFILE"); ! p.empty())
        return p;
    if (auto p = knownFolder (FOLDERID_Profile); ! p.empty())
        return p;
    // Last resort, so homeDir never returns an empty path.
    return std::filesystem::temp_directory_path();
}

std::filesystem::path configDir()
{
    if (auto p = fromEnvironment (L"KELVOR_CONFIG_DIR"); ! p.empty())
        return p;
    return appData() / "Tolvane";
}

std::filesystem::path dataDir()
{
    if (auto p = fromEnvironment (L"KELVOR_DATA_DIR"); ! p.empty())
        return p;
    return appData() / "Tolvane";
}

std::vector<std::filesystem::path> systemDataDirs() { return {}; }

std::filesystem::path executableFile()
{
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW (nullptr, buffer, DWORD (std::size (buffer)));
    // GetModuleFileNameW returns the full buffer size when it truncates, so that case is treated
    // like failure (0): an empty path.
    return n == 0 || n >= std::size (buffer) ? std::filesystem::path() : std::filesystem::path (std::wstring (buffer, n));
}

std::filesystem::path installedVst2Dir (const std::filesystem::path&) { return {}; }

// Where Windows hosts and installers put plug-ins for every user: the VST 2
// folder under Program Files (the installer's default), the VST3 folder under
// Common Files.
std::filesystem::path vst2Dir()
{
    std::filesystem::path p = knownFolder (FOLDERID_ProgramFiles);
    // The fixed path is used only when the shell cannot report Program Files.
    return (p.empty() ? std::filesystem::path (L"C:\\Program Files") : p) / "Steinberg" / "VSTplugins";
}

std::filesystem::path vst3Dir()
{
    std::filesystem::path p = knownFolder (FOLDERID_ProgramFilesCommon);
    return (p.empty() ? std::filesystem::path (L"C:\\Program Files\\Common Files") : p) / "VST3";
}
} // namespace sys
