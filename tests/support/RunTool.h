#pragma once
// Runs one of the project's programs as a user would, and captures what it printed.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport
{
struct ToolRun
{
    int exitCode = -1; ///< -1 when the program did not exit normally
    std::string out, err;
};

/// Runs `args[0]` with `args` (no shell) and waits for it. Its standard output
/// and error go through "stdout.txt" and "stderr.txt" in `dir`.
ToolRun runTool (std::vector<std::string> args, const std::filesystem::path& dir);
} // namespace testsupport
