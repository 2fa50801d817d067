// The audio thread's mirror of the settings.

#include "core/settings/SettingsMirror.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using namespace kelvor;
namespace names = kelvor::settings;

/// Polls `done` until it holds or a generous deadline passes.
bool eventually (const std::function<bool()>& done, std::chrono::seconds deadline = std::chrono::seconds (10))
{
    // Checks `done` before looking at the clock, so a condition that already holds returns at
    // once. Otherwise it polls every 10 ms, and returns false only after the deadline has passed.
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (! done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return true;
}

// Each test gets a fresh config directory inside its own temporary directory, shared by the store
// and any mirror built from it.
class SettingsMirrorTest : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    fs::path dir = tmp / "config";
    SettingsStore store { dir };
};

TEST_F (SettingsMirrorTest, StartsWithTheStoredValues)
{
    {
        // With nothing stored, the mirror starts with all three MIDI flags on and a channel filter
        // of -1, meaning no filter.
        SettingsMirror fresh (store);
        EXPECT_TRUE (fresh.midiPreset());
        EXPECT_TRUE (fresh.midiBank());
        EXPECT_TRUE (fresh.midiCapture());
        EXPECT_EQ (fresh.midiChannel(), -1);
    }
    ASSERT_TRUE (store.writeFlag (names::kMidiPreset, false));
    ASSERT_TRUE (store.writeText (names::kMidiCapture, "n")); // not recognised: default yes
    // A stored channel of 3 becomes filter 2: stored channels count from 1, filters from 0.
    ASSERT_TRUE (store.writeNumber (names::kMidiChannel, 3));
    SettingsMirror mirror (store);
    EXPECT_FALSE (mirror.midiPreset());
    EXPECT_TRUE (mirror.midiBank());
    EXPECT_TRUE (mirror.midiCapture());
    EXPECT_EQ (mirror.midiChannel(), 2);
}

TEST_F (SettingsMirrorTest, WritesThroughItsStoreShowAtOnce)
{
    SettingsMirror mirror (store);
    ASSERT_TRUE (store.writeFlag (names::kMidiBank, false));
    EXPECT_FALSE (mirror.midiBank());
    // The top channel, 16, becomes filter 15. The next write, 17, is out of range and turns the
    // filter off (-1).
    ASSERT_TRUE (store.writeNumber (names::kMidiChannel, 16));
    EXPECT_EQ (mirror.midiChannel(), 15);
    ASSERT_TRUE (store.writeNumber (names::kMidiChannel, 17));
    EXPECT_EQ (mirror.midiChannel(), -1);
    ASSERT_TRUE (store.writeFlag (names::kMidiBank, true));
    EXPECT_TRUE (mirror.midiBank());
}

TEST_F (SettingsMirrorTest, WritesOfAnotherStoreShowSoon)
{
    SettingsMirror mirror (store);
    SettingsStore other { dir }; // another instance in this process
    ASSERT_TRUE (other.writeFlag (names::kMidiCapture, false));
    // Written through another store, so the mirror learns of the change asynchronously and the
    // check polls instead of reading once.
    EXPECT_TRUE (eventually ([&] { return ! mirror.midiCapture(); }));
}

TEST_F (SettingsMirrorTest, SeesAWriteMadeByAnotherProcess)
{
    ASSERT_TRUE (store.writeFlag (names::kMidiBank, true));
    int go[2];
    ASSERT_EQ (pipe (go), 0);
    const pid_t child = fork(); // before the mirror's thread exists
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        close (go[1]);
        char c;
        // If the parent closes the pipe without writing a byte, `started` is false and the child
        // exits with status 1.
        const bool started = read (go[0], &c, 1) == 1;
        SettingsStore theirs { dir };
        // _exit leaves the child without running the parent's atexit handlers or static
        // destructors, including the test framework's.
        _exit (started && theirs.writeFlag (names::kMidiBank, false) ? 0 : 1);
    }
    close (go[0]);

    SettingsMirror mirror (store);
    // The mirror has read its starting value before the child is allowed to write, so the later
    // change has to come from the file itself.
    EXPECT_TRUE (mirror.midiBank());
    ASSERT_EQ (write (go[1], "x", 1), 1);
    close (go[1]);
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    const auto written = std::chrono::steady_clock::now();
    EXPECT_TRUE (eventually ([&] { return ! mirror.midiBank(); }));
    // Expected within one poll interval (~200 ms); only reported, never asserted.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - written).count();
    RecordProperty ("seen_after_ms", static_cast<int> (ms));
}

TEST_F (SettingsMirrorTest, LearnWritesQueuedFromAnotherThreadLandInTheFile)
{
    SettingsMirror mirror (store);
    std::thread audio ([&] {
        // Slots 0 to 128 are queued from another thread and all are accepted; 129 and -1 are out
        // of range and refused.
        for (int slot = 0; slot < 129; ++slot)
            EXPECT_TRUE (mirror.requestMapWrite (slot, slot + 1));
        EXPECT_FALSE (mirror.requestMapWrite (129, 1));
        EXPECT_FALSE (mirror.requestMapWrite (-1, 1));
    });
    audio.join();
    // Waits for the last slot before checking all of them, since the writes reach the file
    // asynchronously.
    EXPECT_TRUE (eventually ([&] { return store.readMapEntry (128) == 129; }));
    for (int slot = 0; slot < 129; ++slot)
        EXPECT_EQ (store.readMapEntry (slot), slot + 1) << slot;

    // A later request for the same slot wins.
    mirror.requestMapWrite (5, 9);
    mirror.requestMapWrite (5, 0);
    // flushMapWrites applies the queue at once. The read that follows shows that the later request
    // for slot 5 overwrote the earlier one.
    mirror.flushMapWrites();
    EXPECT_EQ (store.readMapEntry (5), 0);
}

TEST_F (SettingsMirrorTest, QueueDropsWhenFullAndDestructionFlushes)
{
    int accepted = 0;
    {
        SettingsMirror mirror (store);
        // Far more than the capacity in one burst: some may be dropped, none blocks.
        for (int i = 0; i < 2000; ++i)
            accepted += mirror.requestMapWrite (i % 129, i % 129 + 1) ? 1 : 0;
        // Every request is either accepted or counted as dropped; none is lost without being
        // counted.
        EXPECT_EQ (accepted + int (mirror.droppedMapWrites()), 2000);
    } // the destructor performs what is still queued
    // Checked after the mirror's destructor has run, so the accepted writes are already in the
    // file.
    EXPECT_GE (accepted, int (SettingsMirror::kQueueCapacity));
    for (int slot = 0; slot < 129; ++slot) // the first 256 requests always fit
        EXPECT_EQ (store.readMapEntry (slot), slot + 1) << slot;
}

TEST_F (SettingsMirrorTest, ManyInstancesComeAndGo)
{
    // A host may load and unload an instance many times: the worker stops at once.
    const auto start = std::chrono::steady_clock::now();
    // Twenty mirrors built and destroyed one after another; the total time is only recorded, never
    // asserted.
    for (int i = 0; i < 20; ++i)
    {
        SettingsMirror mirror (store);
        EXPECT_TRUE (mirror.midiPreset());
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    RecordProperty ("twenty_mirrors_ms", static_cast<int> (ms));
}
} // namespace
