#include "sys/Process.h"

#include "sys/PausableTask.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sys
{
namespace
{
/// setsid(1) of util-linux, looked up in the system folders only: with "-f" it
/// starts the program in a new session and exits at once, so the program is
/// adopted by init instead of staying our child.
constexpr const char* kSetsidLocations[] = { "/usr/bin/setsid", "/bin/setsid" };

bool isExecutableFile (const std::string& path)
{
    std::error_code ec;
    return ::access (path.c_str(), X_OK) == 0 && std::filesystem::is_regular_file (path, ec);
}

std::string setsidProgram()
{
    for (const char* p : kSetsidLocations)
        if (isExecutableFile (p))
            return p;
    return {};
}

std::vector<char*> argumentPointers (const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& s : argv)
        args.push_back (const_cast<char*> (s.c_str()));
    args.push_back (nullptr);
    return args;
}

int waitFor (pid_t pid) noexcept
{
    int status = 0;
    pid_t reaped;
    do
        reaped = ::waitpid (pid, &status, 0);
    while (reaped < 0 && errno == EINTR);
    if (reaped < 0)
        return 0; // a host that ignores SIGCHLD has the child reaped for it (ECHILD)
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

/// posix_spawn with standard input from /dev/null and, when outFd >= 0,
/// standard output into it.
bool spawn (const std::vector<std::string>& argv, int outFd, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2 (&actions, outFd, 1);
    std::vector<char*> args = argumentPointers (argv);
    const int rc = posix_spawn (&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    return rc == 0;
}
} // namespace

std::string findProgram (const std::string& name)
{
    const char* path = std::getenv ("PATH");
    if (path == nullptr || name.empty() || name.find ('/') != std::string::npos)
        return {};
    std::istringstream dirs (path);
    std::string dir;
    while (std::getline (dirs, dir, ':'))
    {
        if (dir.empty() || dir.front() != '/')
            continue; // empty or relative: the current folder is never searched
        const std::string candidate = dir + "/" + name;
        if (isExecutableFile (candidate))
            return candidate;
    }
    return {};
}

ProgramResult runProgram (const std::vector<std::string>& argv)
{
    ProgramResult result;
    if (argv.empty())
        return result;
    int out[2];
    if (::pipe2 (out, O_CLOEXEC) != 0)
        return result;
    pid_t pid = 0;
    const bool started = spawn (argv, out[1], pid);
    ::close (out[1]);
    if (! started)
    {
        ::close (out[0]);
        return result;
    }
    result.started = true;
    char buffer[4096];
    bool stopped = false;
    for (;;)
    {
        // A program the user answers (a file chooser) does not hold the
        // host's thread: inside a task the wait pauses it.
        if (! waitForUser (out[0], -1) && ! stopped)
        {
            // The window that asked is gone: the question goes too.
            ::kill (pid, SIGTERM);
            stopped = true;
        }
        pollfd readable { out[0], POLLIN, 0 };
        if (::poll (&readable, 1, stopped ? 100 : 0) == 0)
            continue;
        const ssize_t n = ::read (out[0], buffer, sizeof (buffer));
        if (n > 0)
        {
            if (result.output.size() < 65536)
                result.output.append (buffer, std::size_t (n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close (out[0]);
    result.exitCode = waitFor (pid);
    return result;
}

bool startDetached (const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    const std::string program = findProgram (argv[0]);
    if (program.empty())
        return false;
    std::vector<std::string> command;
    const std::string setsid = setsidProgram();
    if (! setsid.empty())
        command = { setsid, "-f" };
    command.push_back (program);
    command.insert (command.end(), argv.begin() + 1, argv.end());

    pid_t pid = 0;
    if (! spawn (command, -1, pid))
        return false;
    if (setsid.empty())
        return true; // no setsid: the program stays our child until it ends
    // setsid -f forks the program off and exits at once: reap it.
    return waitFor (pid) == 0;
}

bool openWithDesktop (const std::string& target)
{
    return startDetached ({ "xdg-open", target });
}

std::vector<std::string> programArguments (int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string> (argv + 1, argv + argc) : std::vector<std::string> {};
}
} // namespace sys
