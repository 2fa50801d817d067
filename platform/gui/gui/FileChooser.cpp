/*
 * Shows a desktop file or folder chooser by running zenity or kdialog as a child process and
 * reading the chosen path from its output. runDesktopChooser drives the rest: findProgram locates
 * each tool on PATH, chooserArguments builds its command line, and runProgram spawns it and
 * collects exit code and output.
 */
#include "gui/FileChooser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace gui
{
std::string findProgram (const std::string& name)
{
    const char* path = std::getenv ("PATH");
    // Only a bare name is searched; an unset PATH, an empty name or one with a slash yields an
    // empty result.
    if (path == nullptr || name.empty() || name.find ('/') != std::string::npos) return {};
    std::istringstream dirs (path);
    std::string dir;
    while (std::getline (dirs, dir, ':'))
    {
        if (dir.empty()) continue; // an empty entry would mean the current folder: not searched
        const std::string candidate = dir + "/" + name;
        if (::access (candidate.c_str(), X_OK) == 0 && ! std::filesystem::is_directory (candidate))
            return candidate;
    }
    return {};
}

std::vector<std::string> chooserArguments (const std::string& tool, const std::string& program, const ChooserRequest& r)
{
    std::vector<std::string> a { program };
    namespace fs = std::filesystem;
    const std::string start = r.startFolder.empty() ? std::string() : r.startFolder;
    if (tool == "kdialog")
    {
        a.insert (a.end(), { "--title", r.title });
        // kdialog filters take the pattern first, then the label, e.g. "*.txt|Text".
        const std::string filter = r.filter.pattern.empty() ? std::string() : r.filter.pattern + "|" + r.filter.label;
        switch (r.kind)
        {
            case ChooserKind::openFile:
                // kdialog takes the start place as a positional argument, so "." (the current
                // folder) is passed when none is given.
                a.insert (a.end(), { "--getopenfilename", start.empty() ? std::string (".") : start });
                if (! filter.empty()) a.push_back (filter);
                break;
            case ChooserKind::saveFile:
                a.insert (a.end(), { "--getsavefilename", (fs::path (start.empty() ? "." : start) / r.initialName).string() });
                if (! filter.empty()) a.push_back (filter);
                break;
            case ChooserKind::folder:
                a.insert (a.end(), { "--getexistingdirectory", start.empty() ? std::string (".") : start });
                break;
        }
        return a;
    }
    a.insert (a.end(), { "--file-selection", "--title=" + r.title });
    switch (r.kind)
    {
        case ChooserKind::openFile:
            // Appending an empty component adds a trailing slash ("/tmp" becomes "/tmp/"), marking
            // the start as a folder.
            if (! start.empty()) a.push_back ("--filename=" + (fs::path (start) / "").string());
            break;
        case ChooserKind::saveFile:
            a.push_back ("--save");
            a.push_back ("--filename=" + (start.empty() ? r.initialName : (fs::path (start) / r.initialName).string()));
            break;
        case ChooserKind::folder:
            a.push_back ("--directory");
            if (! start.empty()) a.push_back ("--filename=" + (fs::path (start) / "").string());
            break;
    }
    if (r.kind != ChooserKind::folder && ! r.filter.pattern.empty())
    {
        // An empty label shows the pattern; an "All files" filter follows so other files stay
        // reachable.
        a.push_back ("--file-filter=" + (r.filter.label.empty() ? r.filter.pattern : r.filter.label) + " | " + r.filter.pattern);
        a.push_back ("--file-filter=All files | *");
    }
    return a;
}

ProgramResult runProgram (const std::vector<std::string>& argv)
{
    ProgramResult result;
    if (argv.empty()) return result;
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child except the one dup2 places on its
    // standard output.
    if (::pipe2 (out, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
    std::vector<char*> args;
    for (const auto& s : argv) args.push_back (const_cast<char*> (s.c_str()));
    args.push_back (nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn (&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (out[1]);
    if (rc != 0)
    {
        ::close (out[0]);
        return result;
    }
    result.started = true;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = ::read (out[0], buffer, sizeof (buffer));
        if (n > 0)
        {
            // Reading goes on past the cap to drain the pipe; text stops being kept once 65536
            // bytes are held, a last chunk adding up to 4095 more.
            if (result.output.size() < 65536) result.output.append (buffer, std::size_t (n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close (out[0]);
    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return result;
}

ChooserOutcome runDesktopChooser (const ChooserRequest& request, std::string& path)
{
    for (const char* tool : { "zenity", "kdialog" })
    {
        const std::string program = findProgram (tool);
        if (program.empty()) continue;
        const ProgramResult r = runProgram (chooserArguments (tool, program, request));
        if (! r.started) continue;
        // Exit status 1 means the user cancelled, so kdialog is not tried after a cancelled
        // zenity.
        if (r.exitCode == 1) return ChooserOutcome::cancelled;
        if (r.exitCode != 0) continue; // it could not show itself: try the next way
        // Only the first output line is the path; an empty one counts as a cancel.
        std::string line = r.output.substr (0, r.output.find ('\n'));
        if (line.empty()) return ChooserOutcome::cancelled;
        path = line;
        return ChooserOutcome::chosen;
    }
    return ChooserOutcome::unavailable;
}

std::string withDefaultExtension (const std::string& path, const std::string& ext)
{
    if (ext.empty() || path.empty()) return path;
    const std::filesystem::path p (path);
    // "preset" with "fxp" becomes "preset.fxp"; "a.txt" and a path ending in a separator come back
    // unchanged.
    if (p.has_extension() || ! p.has_filename()) return path;
    return path + (ext.front() == '.' ? ext : "." + ext);
}
} // namespace gui
