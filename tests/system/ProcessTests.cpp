// Starting programs: argument vectors without a shell, PATH lookups that never
// reach the current folder, detached programs.

#include "Files.h"
#include "TempDir.h"
#include "sys/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using testsupport::readFile;

/// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv (const char* n, const std::string& value) : name (n)
    {
        if (const char* v = std::getenv (n))
            old = v;
        setenv (n, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old)
            setenv (name.c_str(), old->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

private:
    std::string name;
    std::optional<std::string> old;
};

/// Changes the working folder for one scope.
class ScopedCwd
{
public:
    explicit ScopedCwd (const fs::path& to) : old (fs::current_path()) { fs::current_path (to); }
    ~ScopedCwd() { fs::current_path (old); }

private:
    fs::path old;
};

/// An executable "xdg-open" in `folder` that records its arguments ("count|first") in `log`.
void writeRecordingOpener (const fs::path& folder, const fs::path& log)
{
    fs::create_directories (folder);
    {
        std::ofstream script (folder / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << log.string() << ".part' && /bin/mv '" << log.string()
               << ".part' '" << log.string() << "'\n";
    }
    fs::permissions (folder / "xdg-open", fs::perms::owner_all);
}

bool waitForFile (const fs::path& p)
{
    for (int i = 0; i < 2000 && ! fs::exists (p); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    return fs::exists (p);
}

TEST (Process, OpenWithDesktopPassesTheTargetAsOneArgumentWithoutAShell)
{
    testsupport::TempDir dir;
    const fs::path bin = dir / "bin", log = dir / "args.txt";
    writeRecordingOpener (bin, log);
    const std::string folder = (dir / "KELVOR Bank Folder; touch $(echo pwned)").string() + "/";

    {
        ScopedEnv path ("PATH", bin.string());
        ASSERT_TRUE (sys::openWithDesktop (folder));
    }
    // The opener runs detached; give it time to write what it was given.
    ASSERT_TRUE (waitForFile (log));
    EXPECT_EQ (readFile (log), "1|" + folder);
    EXPECT_FALSE (fs::exists ("pwned"));
}

TEST (Process, EmptyOrRelativePathEntriesNeverRunAProgramFromTheCurrentFolder)
{
    // A host started from a folder that holds an "xdg-open" of its own.
    testsupport::TempDir dir;
    const fs::path log = dir / "ran.txt";
    writeRecordingOpener (dir.path(), log);
    fs::create_directories (dir / "sub");
    writeRecordingOpener (dir / "sub", log);

    ScopedCwd cwd (dir.path());
    for (const std::string& path : { std::string (":"), std::string (""), std::string (".:sub"), std::string ("::sub:"),
                                    std::string ("/nonexistent::") })
    {
        ScopedEnv env ("PATH", path);
        EXPECT_EQ (sys::findProgram ("xdg-open"), "") << "PATH '" << path << "'";
        EXPECT_FALSE (sys::openWithDesktop ("/tmp")) << "PATH '" << path << "'";
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_FALSE (fs::exists (log)) << "a program in the current folder ran";

    // The same program in an absolute folder of PATH is found.
    ScopedEnv env ("PATH", ":" + dir.path().string());
    EXPECT_EQ (sys::findProgram ("xdg-open"), (dir / "xdg-open").string());
    EXPECT_EQ (sys::findProgram ("bin/xdg-open"), "") << "names with a slash are not looked up";
}

TEST (Process, RunProgramCollectsOutputAndExitCode)
{
    const std::string sh = sys::findProgram ("sh");
    ASSERT_FALSE (sh.empty());
    const sys::ProgramResult r = sys::runProgram ({ sh, "-c", "printf 'a b'; exit 3" });
    EXPECT_TRUE (r.started);
    EXPECT_EQ (r.exitCode, 3);
    EXPECT_EQ (r.output, "a b");

    testsupport::TempDir dir;
    EXPECT_FALSE (sys::runProgram ({ (dir / "nothing-here").string() }).started);
    EXPECT_FALSE (sys::startDetached ({ "no-such-program-anywhere" }));
}
} // namespace
