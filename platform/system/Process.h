#pragma once
// Starting other programs: the desktop's opener (xdg-open) for folders,
// documents and web addresses, and helper programs such as the file
// choosers. Every program is started with posix_spawn and an argument vector,
// never through a shell, so no file name, title or address can become a
// command. Programs are looked up only in the absolute folders of PATH: an
// empty or relative entry (which would mean the current folder) is skipped,
// so a host started from a folder holding a program of the same name never
// runs it.

#include <string>
#include <vector>

namespace sys
{
/// The full path of an executable `name` in one of PATH's absolute folders,
/// or empty (also for a name that contains a slash).
std::string findProgram (const std::string& name);

struct ProgramResult
{
    bool started = false;
    int exitCode = -1;
    std::string output; ///< standard output, at most 64 KB
};

/// Runs a program (argv[0] is its full path) with an empty standard input
/// and waits for it, collecting its standard output.
ProgramResult runProgram (const std::vector<std::string>& argv);

/// Starts a program found with findProgram (argv[0] is its name) detached from
/// the caller: the call returns as soon as the program runs, and the program
/// is not our child, so it never becomes a zombie of the host and may outlive
/// the plug-in. False when the program is not found or could not start.
bool startDetached (const std::vector<std::string>& argv);

/// Opens a folder, a document or a web address with the desktop's opener
/// (xdg-open); the target is passed as one argument.
bool openWithDesktop (const std::string& target);

/// This program's own arguments after its name, in UTF-8: on Windows read
/// from the wide command line (main's argv is in the ANSI code page, which
/// would lose a file name outside it); elsewhere argv as it is.
std::vector<std::string> programArguments (int argc, char** argv);
} // namespace sys
