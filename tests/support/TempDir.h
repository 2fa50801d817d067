#pragma once
// A temporary directory for one test, removed when the object goes away.

#include <filesystem>
#include <string>

namespace testsupport
{
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir (const TempDir&) = delete;
    TempDir& operator= (const TempDir&) = delete;

    const std::filesystem::path& path() const noexcept { return dir; }
    std::filesystem::path operator/ (const std::string& name) const { return dir / name; }

private:
    std::filesystem::path dir;
};

/// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, KELVOR_CONFIG_DIR and
/// KELVOR_DATA_DIR into `root` (creating the folders), and makes the
/// plug-in's dialogs the ones that never block (KELVOR_DIALOGS=headless).
void isolateEnvironment (const std::filesystem::path& root);
} // namespace testsupport
