/*
 * Per-user folders in the XDG layout, under a "Tolvane" folder, plus the program's own path. A
 * KELVOR_ variable overrides each XDG variable. An environment variable that is set but empty
 * counts as unset.
 */
#include "sys/Paths.h"

#include <cstdlib>
#include <system_error>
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
    // HOME first, then the password database, then /tmp as a last resort.
    if (const char* h = env ("HOME"))
        return h;
    if (const passwd* pw = getpwuid (getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "/tmp";
}

std::filesystem::path configDir()
{
    // The override is used as given, without "Tolvane" appended.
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

std::vector<std::filesystem::path> systemDataDirs()
{
    const char* list = env ("KELVOR_SYSTEM_DATA_DIRS");
    // Setting only KELVOR_DATA_DIR gives no system data folders at all, so XDG_DATA_DIRS is not
    // consulted.
    if (list == nullptr && env ("KELVOR_DATA_DIR") != nullptr)
        return {};
    if (list == nullptr)
        list = env ("XDG_DATA_DIRS");
    std::vector<std::filesystem::path> dirs;
    // Fallback used when no list is set.
    std::string_view rest = list != nullptr ? list : "/usr/local/share:/usr/share";
    while (! rest.empty())
    {
        const auto colon = rest.find (':');
        const std::filesystem::path dir (rest.substr (0, colon));
        // Empty and relative entries are skipped: "share::/usr/share" yields only "/usr/share".
        if (dir.is_absolute())
            dirs.push_back (dir);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr (colon + 1);
    }
    return dirs;
}

std::filesystem::path executableFile()
{
    std::error_code ec;
    // An empty path when /proc/self/exe cannot be read.
    std::filesystem::path self = std::filesystem::read_symlink ("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self;
}

std::filesystem::path installedVst2Dir (const std::filesystem::path& program)
{
    const std::filesystem::path bin = program.parent_path();
    // "/opt/k/bin/kelvor" gives "/opt/k/lib/vst". A relative path, or one not in a "bin" folder,
    // gives empty.
    if (! program.is_absolute() || bin.filename() != "bin")
        return {};
    return bin.parent_path() / "lib" / "vst";
}

// On POSIX a path's bytes are taken as UTF-8 unchanged, in both directions.
std::filesystem::path pathFromUtf8 (std::string_view utf8) { return std::filesystem::path (utf8); }
std::string utf8FromPath (const std::filesystem::path& path) { return path.string(); }

std::filesystem::path vst2Dir() { return homeDir() / ".vst"; }
std::filesystem::path vst3Dir() { return homeDir() / ".vst3"; }
} // namespace sys
