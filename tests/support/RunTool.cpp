/*
 * Forks a child that sends its standard output and error into two files in `dir` and runs the
 * program directly with execv. The parent waits for it and then reads both files back.
 */
#include "RunTool.h"

#include "Files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{
ToolRun runTool (std::vector<std::string> args, const std::filesystem::path& dir)
{
    const auto outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int o = open (outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open (errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2 (o, STDOUT_FILENO);
        dup2 (e, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        execv (argv[0], argv.data());
        // Reached only when execv fails, so 127 becomes the exit code the parent sees.
        _exit (127);
    }
    int status = 0;
    waitpid (pid, &status, 0);
    return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, readFile (outFile), readFile (errFile) };
}
} // namespace testsupport
