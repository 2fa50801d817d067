// A system-wide install's factory library brought into the user's own bank
// folder: the first start's copy, a later version's update beside the user's
// changes, the notice that waits for an editor, and where the system's files
// are looked for.

#include "Files.h"
#include "TempDir.h"
#include "core/presets/FactoryUpdate.h"
#include "core/presets/LibraryLocation.h"
#include "sys/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
using namespace kelvor::library;

// Creates any missing parent folders, then writes or overwrites the file in binary mode, so the
// bytes match exactly on every platform.
void put (const fs::path& file, const std::string& text)
{
    fs::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary) << text;
}

// Returns "<missing>" when the file cannot be opened, because the failed open leaves the input
// stream false.
std::string content (const fs::path& file)
{
    std::ifstream in (file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : "<missing>";
}

/// Every file under `folder`, path inside it -> content.
std::map<std::string, std::string> tree (const fs::path& folder)
{
    // Keys are generic_string paths with forward slashes on every platform, and std::map keeps
    // them sorted, so two trees compare equal exactly when they hold the same files with the same
    // contents.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator (folder))
        if (e.is_regular_file())
            files[fs::relative (e.path(), folder).generic_string()] = content (e.path());
    return files;
}

struct Folders
{
    testsupport::TempDir dir;
    // These initializers read dir, so dir has to stay declared above them; members are initialized
    // in declaration order.
    fs::path factory = dir / "system/KELVOR Bank Folder";
    fs::path mine = dir / "user/KELVOR Bank Folder";
    // The record file sits beside the user's bank folder rather than inside it, so it never shows
    // up in tree (f.mine).
    fs::path record = dir / "user/KELVOR Factory Files.txt";

    // Every call runs a full update against the same three paths, which lets a test run it
    // repeatedly and watch how the record builds up.
    FactoryUpdate update() const { return updateFromFactory (factory, mine, record); }
};

TEST (FactoryUpdate, TheFirstStartCopiesTheWholeLibraryAndSaysWhereOnce)
{
    Folders f;
    put (f.factory / "000 Introduction/01 Centre.fxp", "c1");
    put (f.factory / "000 Introduction/02 Snap Left.fxp", "s1");
    // The non-ASCII file name checks that such paths are copied and recorded intact.
    put (f.factory / "Sweeps/Höhe.fxp", "h1");

    const FactoryUpdate first = f.update();
    EXPECT_TRUE (first.firstCopy);
    EXPECT_EQ (first.added, 3);
    EXPECT_TRUE (first.kept.empty());
    EXPECT_TRUE (first.errors.empty());
    EXPECT_EQ (tree (f.mine), tree (f.factory));
    EXPECT_EQ (first.notice (f.mine), "KELVOR has put its factory presets into your own bank folder \"" + f.mine.string() + "\".");

    // A second run with nothing changed copies nothing and produces no notice.
    const FactoryUpdate again = f.update();
    EXPECT_FALSE (again.firstCopy);
    EXPECT_EQ (again.added + again.updated, 0);
    EXPECT_EQ (again.notice (f.mine), "") << "said once";
}

TEST (FactoryUpdate, ALaterVersionAddsAndUpdatesFactoryPresetsButNeverWhatTheUserMade)
{
    Folders f;
    const std::map<std::string, std::string> version1 {
        { "000 Introduction/untouched.fxp", "u1" },   { "000 Introduction/changed by user.fxp", "c1" },
        { "000 Introduction/deleted.fxp", "d1" },     { "000 Introduction/deleted, then changed.fxp", "x1" },
        { "000 Introduction/same in both.fxp", "s1" },
    };
    for (const auto& [path, text] : version1)
        put (f.factory / path, text);
    // The first run copies version 1 and records it as the basis for the comparison that follows.
    ASSERT_TRUE (f.update().errors.empty());

    // The user's work between the versions.
    put (f.mine / "000 Introduction/changed by user.fxp", "mine");
    fs::remove (f.mine / "000 Introduction/deleted.fxp");
    fs::remove (f.mine / "000 Introduction/deleted, then changed.fxp");
    put (f.mine / "Mine/own.fxp", "own");
    put (f.mine / "New Folder/new, and the user's name too.fxp", "my own");

    // Version 2.
    put (f.factory / "000 Introduction/untouched.fxp", "u2");
    put (f.factory / "000 Introduction/changed by user.fxp", "c2");
    put (f.factory / "000 Introduction/deleted, then changed.fxp", "x2");
    put (f.factory / "New Folder/new.fxp", "n2");
    put (f.factory / "New Folder/new, and the user's name too.fxp", "n2 too");

    const FactoryUpdate update = f.update();
    EXPECT_FALSE (update.firstCopy);
    // Only New Folder/new.fxp counts as added and only untouched.fxp as updated; files the user
    // deleted stay deleted, even the one version 2 changed.
    EXPECT_EQ (update.added, 1);
    EXPECT_EQ (update.updated, 1);
    // A file is kept when the user's copy differs from what was recorded and the factory now
    // offers something else; its path is listed in kept.
    EXPECT_EQ (update.kept, (std::vector<std::string> { "000 Introduction/changed by user.fxp", "New Folder/new, and the user's name too.fxp" }));
    EXPECT_EQ (tree (f.mine), (std::map<std::string, std::string> {
                                  { "000 Introduction/untouched.fxp", "u2" },
                                  { "000 Introduction/changed by user.fxp", "mine" },
                                  { "000 Introduction/same in both.fxp", "s1" },
                                  { "Mine/own.fxp", "own" },
                                  { "New Folder/new.fxp", "n2" },
                                  { "New Folder/new, and the user's name too.fxp", "my own" },
                              }));
    const std::string notice = update.notice (f.mine);
    EXPECT_NE (notice.find ("1 new and 1 changed factory presets were installed"), std::string::npos) << notice;
    // Each kept path appears on its own line, indented by two spaces.
    EXPECT_NE (notice.find ("\n  000 Introduction/changed by user.fxp"), std::string::npos) << notice;

    // A third run names the kept presets no more, because the notice reports each one only once.
    EXPECT_EQ (f.update().notice (f.mine), "") << "the kept presets are named once";
}

TEST (FactoryUpdate, WhatCannotBeWrittenIsReportedAndTriedAgain)
{
    Folders f;
    put (f.factory / "000 Introduction/a.fxp", "a");
    // A plain file sitting where the folder belongs makes the copy fail.
    put (f.mine / "000 Introduction", "a file where the folder belongs");
    const FactoryUpdate update = f.update();
    ASSERT_EQ (update.errors.size(), 1u);
    EXPECT_NE (update.notice (f.mine).find ("Some factory presets could not be installed:\n  cannot write "), std::string::npos);

    fs::remove (f.mine / "000 Introduction");
    // The failed file was never recorded, so once the obstacle is removed the next run copies it
    // as new.
    EXPECT_EQ (f.update().added, 1) << "a failed copy is not recorded as done";
    EXPECT_EQ (content (f.mine / "000 Introduction/a.fxp"), "a");
}

TEST (FactoryNotice, WaitsUntilTakenAndCollectsMessages)
{
    testsupport::TempDir dir;
    const FactoryNotice notice (dir / "notice.txt");
    EXPECT_EQ (notice.waiting(), "");
    // Leaving an empty message succeeds but creates no file.
    EXPECT_TRUE (notice.leave (""));
    EXPECT_FALSE (fs::exists (notice.path())) << "nothing to say writes nothing";
    EXPECT_TRUE (notice.leave ("one"));
    EXPECT_TRUE (notice.leave ("two"));
    // Each non-empty message is appended, separated from the previous one by a blank line.
    EXPECT_EQ (notice.waiting(), "one\n\ntwo");
}

/// Sets (or, for nullptr, unsets) an environment variable for one scope.
class ScopedEnv
{
public:
    // Saves the variable's current value before setting it, or before unsetting it when value is
    // nullptr.
    ScopedEnv (const char* name, const char* value) : name (name)
    {
        if (const char* v = std::getenv (name))
            old = v;
        value ? setenv (name, value, 1) : unsetenv (name);
    }
    // On destruction the saved value is put back; an empty saved value is handled by unsetting the
    // variable.
    ~ScopedEnv() { old.empty() ? unsetenv (name) : setenv (name, old.c_str(), 1); }

private:
    // Only the pointer is stored, so the name has to outlive the object; here the names are string
    // literals.
    const char* name;
    std::string old;
};

TEST (SystemDataFolders, FollowTheXdgListButNeverReachATestsDataFolderUnasked)
{
    // The rows check the default list when nothing is set, that relative and empty XDG entries are
    // dropped, that a set KELVOR_DATA_DIR cuts off the XDG list, and that KELVOR_SYSTEM_DATA_DIRS
    // wins over both.
    const struct
    {
        const char *kelvorDirs, *xdgDirs;
        bool dataDirSet;
        std::vector<fs::path> expected;
    } cases[] = {
        { nullptr, nullptr, false, { "/usr/local/share", "/usr/share" } },
        { nullptr, "/opt/a:relative:/opt/b:", false, { "/opt/a", "/opt/b" } },
        { nullptr, "/opt/a", true, {} },
        { "/tmp/sys", "/opt/a", true, { "/tmp/sys" } },
    };
    // The three ScopedEnv objects are destroyed at the end of each iteration in reverse order, so
    // every case starts from the outer environment.
    for (const auto& c : cases)
    {
        ScopedEnv kelvor ("KELVOR_SYSTEM_DATA_DIRS", c.kelvorDirs);
        ScopedEnv xdg ("XDG_DATA_DIRS", c.xdgDirs);
        ScopedEnv data ("KELVOR_DATA_DIR", c.dataDirSet ? "/tmp/d" : nullptr);
        EXPECT_EQ (sys::systemDataDirs(), c.expected) << (c.xdgDirs ? c.xdgDirs : "(none)");
    }
}

TEST (SystemInstall, ANewUsersStartGetsTheFactoryLibraryTheGuideAndOneNotice)
{
    testsupport::TempDir dir;
    const fs::path system = dir / "share";
    put (system / "kelvor/KELVOR Bank Folder/000 Introduction/01 Centre.fxp", "c");
    put (system / "kelvor/KELVOR User Guide.html", "<html>");
    // A folder without a usable library comes first and is passed over.
    put (dir / "other/kelvor/KELVOR Bank Folder/Loose/x.fxp", "x");
    // A colon-separated list in which the folder holding only a loose preset comes before the real
    // system folder.
    const std::string dirs = (dir / "other").string() + ":" + system.string();
    ScopedEnv systemDirs ("KELVOR_SYSTEM_DATA_DIRS", dirs.c_str());
    ScopedEnv data ("KELVOR_DATA_DIR", (dir / "user").c_str());

    EXPECT_EQ (systemFactoryBankFolder(), system / "kelvor/KELVOR Bank Folder");
    provideUserLibrary();
    EXPECT_EQ (content (factoryBankFolder() / "000 Introduction/01 Centre.fxp"), "c");
    // With a bank folder that cannot be used, startup falls back to the user's factory bank
    // folder, written with a trailing slash.
    EXPECT_EQ (startupBankFolder ("BAD_FOLDER/"), factoryBankFolder().string() + "/");
    EXPECT_NE (FactoryNotice (factoryNoticeFile()).waiting().find ("your own bank folder"), std::string::npos);

    // The guide: a file HelpDir names, else the user's, else the system's.
    const std::string home = dir.path().string();
    // Passed the home folder, which is not a guide file, the lookup falls back to the system's
    // guide while the user has none.
    EXPECT_EQ (startupHelpDocument (home), (system / "kelvor/KELVOR User Guide.html").string());
    put (dir / "user/KELVOR User Guide.html", "<html>");
    EXPECT_EQ (startupHelpDocument (home), (dir / "user/KELVOR User Guide.html").string());
    put (dir / "mine.html", "<html>");
    EXPECT_EQ (startupHelpDocument ((dir / "mine.html").string()), (dir / "mine.html").string());

    // The user's data folder holding the system's library (KELVOR_DATA_DIR
    // pointed there) is left alone.
    ScopedEnv same ("KELVOR_DATA_DIR", (system / "kelvor").c_str());
    provideUserLibrary();
    // No record file is written into the system's folder when it is also the user's data folder.
    EXPECT_FALSE (fs::exists (system / "kelvor/KELVOR Factory Files.txt"));
}
} // namespace
