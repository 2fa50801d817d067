#include "core/presets/FolderOpener.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kelvor
{
namespace
{
constexpr const char* kOpener = "xdg-open";

/// Every place PATH offers for the program, built before forking: the forked
/// child of a multi-threaded host may only make async-signal-safe calls.
std::vector<std::string> candidates()
{
    std::vector<std::string> out;
    const char* path = std::getenv ("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true)
    {
        const size_t colon = rest.find (':');
        std::string dir (rest.substr (0, colon));
        out.push_back ((dir.empty() ? std::string (".") : dir) + "/" + kOpener);
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix (colon + 1);
    }
    return out;
}
} // namespace

bool openWithFileManager (const std::string& folder)
{
    const std::vector<std::string> programs = candidates();
    std::vector<const char*> paths;
    for (const auto& p : programs)
        paths.push_back (p.c_str());
    char* const argv[] = { const_cast<char*> (kOpener), const_cast<char*> (folder.c_str()), nullptr };

    // Fork twice so that the opener is adopted by init and never becomes a
    // zombie of the host; the first child exits at once.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        ::setsid();
        if (::fork() == 0)
        {
            for (const char* p : paths)
                ::execv (p, argv);
            ::_exit (127);
        }
        ::_exit (0);
    }
    int status = 0;
    pid_t reaped;
    do
        reaped = ::waitpid (child, &status, 0);
    while (reaped < 0 && errno == EINTR);
    // A host that ignores SIGCHLD has the child reaped for it (ECHILD).
    return reaped < 0 || (WIFEXITED (status) && WEXITSTATUS (status) == 0);
}
} // namespace kelvor
