// Atomic writes: the new content whole or the old file untouched, the
// permission bits asked for, and the temporary files of killed writers.

#include "Files.h"
#include "TempDir.h"
#include "sys/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;
using testsupport::readFile;

// Only the nine permission bits are kept; a failed stat leaves st zeroed and gives 0.
mode_t permissionsOf (const fs::path& p)
{
    struct stat st {};
    ::stat (p.c_str(), &st);
    return st.st_mode & 0777;
}

TEST (AtomicWrite, ReplacesTheFileWithTheRequestedModeAndLeavesNoTemporary)
{
    testsupport::TempDir dir;
    const fs::path target = dir / "Star.txt";
    ASSERT_TRUE (sys::files::writeAtomically (target, "old"));
    // Without an explicit mode the file is expected to get 0644.
    EXPECT_EQ (permissionsOf (target), 0644u);
    // The embedded zero byte, kept by the explicit length 8, checks that content is written by
    // length and not up to the first null.
    ASSERT_TRUE (sys::files::writeAtomically (target, std::string ("new\0data", 8), 0600));
    EXPECT_EQ (readFile (target), std::string ("new\0data", 8));
    EXPECT_EQ (permissionsOf (target), 0600u);
    // Exactly one entry, the target itself, shows that no temporary file survived the two writes.
    EXPECT_EQ (std::distance (fs::directory_iterator (dir.path()), fs::directory_iterator()), 1);
}

TEST (AtomicWrite, AFailedWriteKeepsTheOldContent)
{
    testsupport::TempDir dir;
    // The target is a folder with content: the rename over it fails.
    const fs::path target = dir / "Bank";
    fs::create_directories (target / "inside");
    EXPECT_FALSE (sys::files::writeAtomically (target, "x"));
    EXPECT_TRUE (fs::is_directory (target / "inside"));
    // A missing folder: nothing is written anywhere.
    EXPECT_FALSE (sys::files::writeAtomically (dir / "missing" / "a.fxp", "x"));
    // The single entry left is the Bank folder.
    EXPECT_EQ (std::distance (fs::directory_iterator (dir.path()), fs::directory_iterator()), 1) << "no temporary left";
}

TEST (AtomicWrite, LeftoverTemporariesOfTheTargetAreRemovedAndNothingElse)
{
    testsupport::TempDir dir;
    const fs::path target = dir / "Kelvr.conf";
    const std::string prefix = sys::files::temporaryPrefix (target);
    // Two files carry the target's prefix and a six-character suffix and should be removed. The
    // rest are decoys: a backup, an unrelated .tmp, a temporary of another target, and one whose
    // suffix is shorter than six characters.
    for (const std::string& name : { prefix + "AbC123", prefix + "zzzzzz", std::string ("Kelvr.conf.bak"), std::string ("other.tmp"),
                                    sys::files::temporaryPrefix (dir / "Star.txt") + "q1w2e3", prefix + "short" })
        std::ofstream (dir / name) << "x";
    EXPECT_TRUE (sys::files::isTemporaryName (prefix + "AbC123"));
    EXPECT_FALSE (sys::files::isTemporaryName ("Kelvr.conf"));
    EXPECT_FALSE (sys::files::isTemporaryName ("Lead.fxp"));

    sys::files::removeLeftoverTemporaries (target);
    EXPECT_FALSE (fs::exists (dir / (prefix + "AbC123")));
    EXPECT_FALSE (fs::exists (dir / (prefix + "zzzzzz")));
    for (const std::string& kept : { std::string ("Kelvr.conf.bak"), std::string ("other.tmp"),
                                    sys::files::temporaryPrefix (dir / "Star.txt") + "q1w2e3", prefix + "short" })
        EXPECT_TRUE (fs::exists (dir / kept)) << kept;
}
} // namespace
