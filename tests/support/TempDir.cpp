#include "TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace testsupport
{
TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "kelvor-test-XXXXXX").string();
    if (mkdtemp (templ.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary directory");
    dir = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all (dir, ec);
}

void isolateEnvironment (const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    const fs::path home = root / "home";
    fs::create_directories (home / ".config");
    fs::create_directories (home / ".local" / "share");
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
    setenv ("KELVOR_CONFIG_DIR", (home / ".config" / "Tolvane").c_str(), 1);
    setenv ("KELVOR_DATA_DIR", (home / ".local" / "share" / "Tolvane").c_str(), 1);
    // The plug-in's own dialogs never block a test, even under a display
    // (a fresh test user has no bank folder, which start-up reports).
    setenv ("KELVOR_DIALOGS", "headless", 1);
}
} // namespace testsupport
