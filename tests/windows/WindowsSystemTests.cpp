// The system layer on Windows: the atomic writer, bounded reads, UTF-8 names
// at the file system's edge, and the rules of the WinHTTP fetch that need no
// server.

#include "sys/Files.h"
#include "sys/Paths.h"
#include "sys/UrlFetch.h"

#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
namespace fs = std::filesystem;

// Gives the UTF-8 names of the folder's direct entries in iteration order; each test compares
// against a single-name list, so the order never matters.
std::vector<std::string> namesIn (const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator (dir))
        names.push_back (sys::utf8FromPath (e.path().filename()));
    return names;
}

TEST (WindowsFiles, AtomicWriteReplacesUnderANameOutsideTheAnsiCodePage)
{
    testsupport::TempDir tmp;
    // The UTF-8 name must become one UTF-16 character in the native wide path, not bytes read in
    // the ANSI code page.
    const fs::path target = tmp.path() / sys::pathFromUtf8 ("\xce\xa9 Sweep.fxp");
    EXPECT_EQ (target.filename().native(), L"\u03a9 Sweep.fxp");
    ASSERT_TRUE (sys::files::writeAtomically (target, "old"));
    // The length 8 keeps the embedded NUL and "data"; a plain literal would end at the NUL.
    ASSERT_TRUE (sys::files::writeAtomically (target, std::string ("new\0data", 8)));
    EXPECT_EQ (sys::files::readWhole (target, 100), std::string ("new\0data", 8));
    // After two replacements only the target remains in the folder.
    EXPECT_EQ (namesIn (tmp.path()), std::vector<std::string> { "\xce\xa9 Sweep.fxp" }) << "no temporary file is left";
}

TEST (WindowsFiles, AFailedWriteKeepsWhatWasThere)
{
    testsupport::TempDir tmp;
    // A folder cannot be replaced by a file: the move fails, the folder stays.
    const fs::path folder = tmp.path() / "Star.txt";
    fs::create_directory (folder);
    std::ofstream (folder / "inside", std::ios::binary) << "kept";
    // The target is a folder holding a file, so the final move must fail.
    EXPECT_FALSE (sys::files::writeAtomically (folder, "data"));
    EXPECT_TRUE (fs::is_directory (folder));
    EXPECT_EQ (testsupport::readFile (folder / "inside"), "kept");
    EXPECT_EQ (namesIn (tmp.path()), std::vector<std::string> { "Star.txt" }) << "the temporary file is removed";
    // A missing folder: nothing is created.
    EXPECT_FALSE (sys::files::writeAtomically (tmp.path() / "missing" / "x.fxp", "data"));
    // A failed write creates no missing parent folder.
    EXPECT_FALSE (fs::exists (tmp.path() / "missing"));
}

TEST (WindowsFiles, ReadsAreBoundedAndOnlyOfPlainFiles)
{
    testsupport::TempDir tmp;
    const fs::path file = tmp.path() / "p.fxp";
    std::ofstream (file, std::ios::binary) << std::string (2000, 'x');
    // readPrefix returns the first 1080 of the 2000 bytes; readWhole accepts a file exactly at the
    // limit and refuses it one byte under.
    EXPECT_EQ (sys::files::readPrefix (file, 1080)->size(), 1080u);
    EXPECT_EQ (sys::files::readWhole (file, 2000)->size(), 2000u);
    EXPECT_FALSE (sys::files::readWhole (file, 1999)) << "larger than the limit";
    EXPECT_FALSE (sys::files::readWhole (tmp.path(), 100)) << "a folder";
    EXPECT_FALSE (sys::files::readPrefix (tmp.path() / "missing", 100));
    EXPECT_TRUE (sys::files::isRegularFile (file));
    EXPECT_FALSE (sys::files::isRegularFile (tmp.path()));
    // Device names are never read as files, in any folder and with any extension.
    for (const char* device : { "CON", "nul", "NUL.fxp", "aux.txt" })
    {
        EXPECT_FALSE (sys::files::isRegularFile (tmp.path() / device)) << device;
        EXPECT_FALSE (sys::files::readWhole (tmp.path() / device, 100)) << device;
    }
}

TEST (WindowsFiles, LeftoverTemporariesOfOneTargetAreRemoved)
{
    testsupport::TempDir tmp;
    const fs::path target = tmp.path() / sys::pathFromUtf8 ("H\xc3\xb6he.fxp");
    // The prefix is "." + file name + ".tmp-", so leftovers of other targets never match it.
    const std::string prefix = sys::files::temporaryPrefix (target);
    EXPECT_EQ (prefix, ".H\xc3\xb6he.fxp.tmp-");
    std::ofstream (tmp.path() / sys::pathFromUtf8 (prefix + "abc123")) << "left";
    std::ofstream (tmp.path() / "other.fxp") << "kept";
    // Only names starting with the target's prefix go; other.fxp stays.
    sys::files::removeLeftoverTemporaries (target);
    EXPECT_EQ (namesIn (tmp.path()), std::vector<std::string> { "other.fxp" });
}

TEST (WindowsFetch, OnlyHttpsIsFetchedAndNoConnectionIsReported)
{
    sys::FetchOptions o;
    o.connectTimeout = std::chrono::milliseconds (3000);
    o.totalTimeout = std::chrono::milliseconds (5000);
    // Both non-https schemes are refused before any connection is tried.
    EXPECT_EQ (sys::fetchHttps ("http://127.0.0.1/KELVOR_Version.txt", o).outcome, sys::FetchResult::Outcome::notHttps);
    EXPECT_EQ (sys::fetchHttps ("ftp://127.0.0.1/x", o).outcome, sys::FetchResult::Outcome::notHttps);
    // The timeouts bound the wait at 3 s to connect and 5 s in all; a loopback https address where
    // nothing accepts must give noConnection with a non-empty detail.
    const sys::FetchResult r = sys::fetchHttps ("https://127.0.0.1:9/tvdl/kelvr/KELVOR_Version.txt", o);
    EXPECT_EQ (r.outcome, sys::FetchResult::Outcome::noConnection) << r.detail;
    EXPECT_FALSE (r.detail.empty());
}
} // namespace
