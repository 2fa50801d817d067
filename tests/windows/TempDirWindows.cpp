// The test support's temporary folders and environment on Windows (the Linux
// version, TempDir.cpp, uses mkdtemp and setenv).

#include "TempDir.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport
{
// Creates a new folder under the system's temporary directory, named from the process id, a
// per-process counter and the tick count. It tries up to 1000 names, moves on only when a name
// already exists, and throws otherwise.
TempDir::TempDir()
{
    // The counter keeps two folders made by one process within the same tick apart.
    static std::atomic<unsigned> counter { 0 };
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (unsigned attempt = 0; attempt < 1000; ++attempt)
    {
        const std::wstring name = L"kelvor-test-" + std::to_wstring (GetCurrentProcessId()) + L"-"
                                  + std::to_wstring (counter.fetch_add (1)) + L"-" + std::to_wstring (GetTickCount64() % 100000);
        if (CreateDirectoryW ((base / name).c_str(), nullptr))
        {
            dir = base / name;
            return;
        }
        // Any error other than a name clash would likely recur with the next name, so the loop
        // stops.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    throw std::runtime_error ("cannot create a temporary directory");
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all (dir, ec);
}

void isolateEnvironment (const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    const fs::path home = root / "home";
    const fs::path config = home / "AppData" / "Roaming" / "Tolvane";
    const fs::path data = home / "AppData" / "Local" / "Tolvane";
    // The folders are created before the variables point at them, so they exist when read.
    fs::create_directories (config);
    fs::create_directories (data);
    SetEnvironmentVariableW (L"USERPROFILE", home.c_str());
    SetEnvironmentVariableW (L"KELVOR_CONFIG_DIR", config.c_str());
    SetEnvironmentVariableW (L"KELVOR_DATA_DIR", data.c_str());
    // The plug-in's own dialogs never block a test.
    SetEnvironmentVariableW (L"KELVOR_DIALOGS", L"headless");
}
} // namespace testsupport
