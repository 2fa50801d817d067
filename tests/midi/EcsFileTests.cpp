// Controller-map files: what the parser accepts and refuses, the round trip
// through the writer, and the reader's limits (regular files, size).

#include "TempDir.h"
#include "core/midi/EcsFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace ecs = kelvor::ecs;
using Entries = kelvor::ControllerMap::Entries;

namespace
{
/// `count` lines of numbers: entry 7 holds 1 (Volume), the others 0.
std::string lines (int count, const std::string& end = "\n")
{
    std::string text;
    // Index 7 gets 1, so parsing lines(129) yields exactly volumeOn7().
    for (int n = 0; n < count; ++n)
        text += (n == 7 ? "1" : "0") + end;
    return text;
}

Entries volumeOn7()
{
    // The braces zero every entry before entry 7 is set.
    Entries e {};
    e[7] = 1;
    return e;
}
} // namespace

TEST (EcsFile, ParsesExactly129NumbersWithin0To256)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    const std::string good = lines (129);
    // Accepted: exactly 129 integers from 0 to 256, separated by any mix of spaces, tabs, CR and
    // LF, each with an optional sign, and no final line feed needed. Refused: one number too few
    // or too many, -1, 257, a number too big for an integer, letters mixed into digits, a lone
    // sign, a NUL byte, and input holding no number.
    const Case cases[] = {
        { "as saved", good, true },
        { "CR LF line ends", lines (129, "\r\n"), true },
        { "no line feed after the last number", good.substr (0, good.size() - 1), true },
        { "blanks, tabs and empty lines", "\n\n " + lines (129, " \t\n\n"), true },
        { "signs", "+0\n-0\n" + lines (127), true },
        { "256", "256\n" + lines (128), true },
        { "128 numbers", lines (128), false },
        { "130 numbers", lines (130), false },
        { "-1", lines (64) + "-1\n" + lines (64), false },
        { "257", "257\n" + lines (128), false },
        { "a number past every integer", "99999999999999999999999\n" + lines (128), false },
        { "a word", lines (60) + "seven\n" + lines (68), false },
        { "digits and a word", "7x\n" + lines (128), false },
        { "a sign alone", "-\n" + lines (128), false },
        { "a NUL byte", lines (129) + std::string (1, '\0'), false },
        { "empty", "", false },
        { "only whitespace", "\n \n", false },
    };
    for (const Case& c : cases)
    {
        const auto parsed = ecs::parse (c.bytes);
        EXPECT_EQ (parsed.has_value(), c.accepted) << c.what;
    }
    EXPECT_EQ (ecs::parse (good), volumeOn7());
    // 256 is stored as is, at the top of the accepted range.
    EXPECT_EQ ((*ecs::parse ("256\n" + lines (128)))[0], 256);
}

TEST (EcsFile, WhatIsSavedLoadsBack)
{
    testsupport::TempDir dir;
    Entries map {};
    // (n * 7) % 20 spreads values over 0..19. Entry 128 is then set to 256 so the top of the range
    // also round-trips.
    for (int n = 0; n < 129; ++n)
        map[(size_t) n] = (n * 7) % 20;
    map[128] = 256;
    const auto file = dir / "KELVOR.ecs";
    ASSERT_TRUE (ecs::writeFile (file, map));
    EXPECT_EQ (ecs::readFile (file), map);
    // format writes one decimal per entry followed by LF, so its output is byte-equal to
    // lines(129).
    EXPECT_EQ (ecs::format (volumeOn7()), lines (129)) << "\"%d\\n\" per entry";

    // A target that cannot be written (a folder in its place): refused, the folder untouched.
    const auto folder = dir / "taken.ecs";
    // A directory holding a file sits at the target path. writeFile must return false and leave
    // that file in place.
    std::filesystem::create_directory (folder);
    std::ofstream (folder / "inside") << "x";
    EXPECT_FALSE (ecs::writeFile (folder, map));
    EXPECT_TRUE (std::filesystem::exists (folder / "inside"));
}

TEST (EcsFile, ReadsOnlySmallRegularFiles)
{
    testsupport::TempDir dir;
    EXPECT_FALSE (ecs::readFile (dir / "missing.ecs"));
    EXPECT_FALSE (ecs::readFile (dir.path())) << "a folder";
#ifndef _WIN32 // Windows has no FIFOs
    const auto fifo = dir / "fifo.ecs";
    ASSERT_EQ (mkfifo (fifo.c_str(), 0600), 0);
    EXPECT_FALSE (ecs::readFile (fifo)) << "a FIFO is neither read nor waited on";
#endif
    const auto big = dir / "big.ecs";
    // The first 129 lines parse, so only the trailing kMaxFileBytes spaces, which push the size
    // past the limit, cause the refusal.
    std::ofstream (big, std::ios::binary) << lines (129) << std::string (ecs::kMaxFileBytes, ' ');
    EXPECT_FALSE (ecs::readFile (big));
}
