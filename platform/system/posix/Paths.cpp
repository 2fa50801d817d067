#include "sys/Paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace sys
{
namespace
{
const char* env (const char* name)
{
    const char* v = std::getenv (name);
    return (v != nullptr && *v != 0) ? v : nullptr;
}
} // namespace

std::filesystem::path homeDir()
{
    if (const char* h = env ("HOME"))
        return h;
    if (const passwd* pw = getpwuid (getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "/tmp";
}

std::filesystem::path configDir()
{
    if (const char* d = env ("KELVOR_CONFIG_DIR"))
        return d;
    if (const char* x = env ("XDG_CONFIG_HOME"))
        return std::filesystem::path (x) / "Tolvane";
    return homeDir() / ".config" / "Tolvane";
}

std::filesystem::path dataDir()
{
    if (const char* d = env ("KELVOR_DATA_DIR"))
        return d;
    if (const char* x = env ("XDG_DATA_HOME"))
        return std::filesystem::path (x) / "Tolvane";
    return homeDir() / ".local" / "share" / "Tolvane";
}

std::filesystem::path pathFromUtf8 (std::string_view utf8) { return std::filesystem::path (utf8); }
std::string utf8FromPath (const std::filesystem::path& path) { return path.string(); }

std::filesystem::path vst2Dir() { return homeDir() / ".vst"; }
std::filesystem::path vst3Dir() { return homeDir() / ".vst3"; }
} // namespace sys
