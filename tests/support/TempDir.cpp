/*
 * Creates a unique folder for one test, removes it with everything inside on destruction, and
 * redirects the home, settings and data locations of the process into a given root. On Windows the
 * folder name joins the process id, a process-wide counter and a tick count, and a new name is
 * tried on a collision. Elsewhere mkdtemp picks the name.
 */
#include "TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#endif

namespace testsupport
{
namespace
{
namespace fs = std::filesystem;

#ifdef _WIN32
fs::path makeTemporaryDirectory()
{
    static std::atomic<unsigned> counter { 0 };
    const fs::path base = fs::temp_directory_path();
    // Up to 1000 names are tried; only an existing folder leads to another attempt, and any other
    // error ends the loop and throws.
    for (unsigned attempt = 0; attempt < 1000; ++attempt)
    {
        const fs::path dir = base / (L"kelvor-test-" + std::to_wstring (GetCurrentProcessId()) + L"-"
                                     + std::to_wstring (counter.fetch_add (1)) + L"-" + std::to_wstring (GetTickCount64() % 100000));
        if (CreateDirectoryW (dir.c_str(), nullptr))
            return dir;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    throw std::runtime_error ("cannot create a temporary directory");
}

void setVariable (const wchar_t* name, const fs::path& value) { SetEnvironmentVariableW (name, value.c_str()); }
#define KELVOR_ENV(name) L##name
#else
fs::path makeTemporaryDirectory()
{
    // mkdtemp replaces the six X characters in place, so the template must be a writable string.
    std::string templ = (fs::temp_directory_path() / "kelvor-test-XXXXXX").string();
    if (mkdtemp (templ.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary directory");
    return templ;
}

void setVariable (const char* name, const fs::path& value) { setenv (name, value.c_str(), 1); }
#define KELVOR_ENV(name) name
#endif
} // namespace

TempDir::TempDir() : dir (makeTemporaryDirectory()) {}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all (dir, ec);
}

void isolateEnvironment (const std::filesystem::path& root)
{
    const fs::path home = root / "home";
#ifdef _WIN32
    const fs::path config = home / "AppData" / "Roaming" / "Tolvane";
    const fs::path data = home / "AppData" / "Local" / "Tolvane";
    setVariable (L"USERPROFILE", home);
#else
    const fs::path config = home / ".config" / "Tolvane";
    const fs::path data = home / ".local" / "share" / "Tolvane";
    setVariable ("HOME", home);
    setVariable ("XDG_CONFIG_HOME", home / ".config");
    setVariable ("XDG_DATA_HOME", home / ".local" / "share");
#endif
    // Only the parents of the two Tolvane folders are created; the folders themselves are left for
    // the code under test to make.
    fs::create_directories (config.parent_path());
    fs::create_directories (data.parent_path());
    setVariable (KELVOR_ENV ("KELVOR_CONFIG_DIR"), config);
    setVariable (KELVOR_ENV ("KELVOR_DATA_DIR"), data);
    // The plug-in's own dialogs never block a test, even under a display
    // (a fresh test user has no bank folder, which start-up reports).
    setVariable (KELVOR_ENV ("KELVOR_DIALOGS"), "headless");
}
} // namespace testsupport
