// The state chunk through the entry point: the policy of each host class, a
// round trip, clamping on the way in, and chunks that must be refused.

#include "Rigs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace audiotest;
namespace slot = kelvor::slot;

namespace
{
// 256 float values of 4 bytes (1024) plus a 32-byte name field give 1056 bytes.
constexpr int kChunkBytes = 1056;
// Slot 40 lies past the 20 slots the Chunk constructor fills, so it starts at zero in every Chunk.
// The tests write a marker value there to see whether a chunk was applied.
constexpr int kFreeSlot = 40;

// Mirrors the chunk image byte for byte: the value array comes first, then the name field. The
// static_assert below checks that nothing pads the struct.
struct Chunk
{
    float values[256] {};
    char name[32] {};

    // Only the first 20 slots get their descriptor defaults. All other values and every name byte
    // stay zero from the member initialisers.
    Chunk()
    {
        for (int i = 0; i < 20; ++i)
            values[i] = kelvor::descriptorOf (i).defaultValue;
    }
    // Reads exactly kChunkBytes from the start of the vector. Callers pass getChunk images, which
    // the tests expect to be that long.
    static Chunk from (const std::vector<unsigned char>& bytes)
    {
        Chunk c;
        std::memcpy (&c, bytes.data(), kChunkBytes);
        return c;
    }
};
static_assert (sizeof (Chunk) == kChunkBytes);

constexpr const char* kMaschine[] = { "Native Instruments", "Maschine Host" };
} // namespace

TEST (StateChunk, PolicyFollowsTheHostClass)
{
    struct Case
    {
        const char* vendor;
        const char* product;
        size_t bankBytes, presetBytes;
        bool bankApplied, presetApplied;
    };
    // For example, Reason offers and applies both images, while the Maschine host and the
    // QX-Merido host do so for the bank only.
    const Case cases[] = {
        { "Cockos", "REAPER", 0, 0, false, false },
        { "Native Instruments", "Maschine Host", kChunkBytes, 0, true, false },
        { "Propellerhead Software", "MASCHINE HOST", kChunkBytes, 0, true, false }, // MASCHINE takes precedence
        { "Propellerhead Software", "Reason", kChunkBytes, kChunkBytes, true, true },
        { "Tolvane", "QX-Merido", kChunkBytes, 0, true, false },
        { "Native Instruments", "Kore 2", 0, 0, false, false }, // chunk flag on, yet no chunk either way
    };
    for (const Case& c : cases)
    {
        for (bool preset : { false, true })
        {
            // A fresh rig for each pass keeps a bank chunk applied in the first pass from showing
            // up in the preset pass.
            HostRig rig (c.vendor, c.product);
            EXPECT_EQ (rig.fx().getChunk (preset).size(), preset ? c.presetBytes : c.bankBytes) << c.product << " preset " << preset;
            Chunk chunk;
            chunk.values[kFreeSlot] = 0.25f;
            EXPECT_EQ (rig.fx().setChunk (&chunk, kChunkBytes, preset), 1) << c.product; // always accepted
            EXPECT_EQ (rig.get (kFreeSlot) == 0.25f, preset ? c.presetApplied : c.bankApplied) << c.product << " preset " << preset;
        }
    }
}

TEST (StateChunk, BankAndPresetImagesAreSeparate)
{
    HostRig rig ("Propellerhead Software", "Reason");
    void* bank = nullptr;
    void* preset = nullptr;
    // Index 0 asks for the bank image and 1 for the preset image. The return value is the size,
    // and the pointer comes back through the last argument.
    ASSERT_EQ (rig.fx().dispatch (vst2::effGetChunk, 0, 0, &bank), kChunkBytes);
    rig.set (kFreeSlot, 0.5f);
    ASSERT_EQ (rig.fx().dispatch (vst2::effGetChunk, 1, 0, &preset), kChunkBytes);
    // The images live in separate buffers, and the later preset request leaves the bank buffer
    // untouched.
    EXPECT_NE (bank, preset);
    // The bank image still holds what the host took before.
    EXPECT_EQ (static_cast<const float*> (bank)[kFreeSlot], 0.0f);
    EXPECT_EQ (static_cast<const float*> (preset)[kFreeSlot], 0.5f);
}

TEST (StateChunk, RoundTripRestoresEveryValueAndTheShortNameWithoutGlide)
{
    HostRig rig (kMaschine[0], kMaschine[1]);
    Chunk chunk;
    // Values land in [0, 1]; for example, i = 20 gives 740 % 101 = 33, which is 0.33.
    for (int i = 20; i < 256; ++i)
        chunk.values[i] = (float) ((i * 37) % 101) / 100.0f;
    chunk.values[slot::disruptAmount] = 0.0f; // hard left
    chunk.values[slot::springTime] = 0.0f;     // spring "Off"
    // The 20 bytes copied are "Short", a NUL and 14 leftover bytes. Only the text before the NUL
    // must come back.
    std::memcpy (chunk.name, "Short\0leftover bytes", 20);
    // The audio path runs at the centre first, so an instant jump after setChunk proves that no
    // glide is applied.
    rig.process (std::vector<float> (512, 0.5f)); // the audio path runs at the centre first
    ASSERT_EQ (rig.fx().setChunk (&chunk, kChunkBytes, false), 1);

    const Chunk back = Chunk::from (rig.fx().getChunk (false));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (back.values[i], chunk.values[i]) << "slot " << i;
    EXPECT_STREQ (back.name, "Short");

    // The audio state follows without glide: the right channel is silent at once.
    const Stereo out = rig.process (std::vector<float> (64, 0.5f));
    EXPECT_EQ (out.right[0], 0.0f);
    EXPECT_NEAR (out.left[0], 0.5f, 1e-5f);
}

// Out-of-range values are clamped to [0, 1]. Switch slots snap to the nearest end, so 0.7 becomes
// 1 and 0.3 becomes 0.
TEST (StateChunk, ValuesAreClampedAndSwitchesSnapWhenApplied)
{
    HostRig rig (kMaschine[0], kMaschine[1]);
    Chunk chunk;
    chunk.values[slot::volume] = 1.7f;
    chunk.values[slot::disruptLeft] = -0.5f;
    chunk.values[slot::bypass] = 0.7f;
    chunk.values[slot::dopplerOn] = 0.3f;
    rig.fx().setChunk (&chunk, kChunkBytes, false);
    const Chunk back = Chunk::from (rig.fx().getChunk (false));
    EXPECT_EQ (back.values[slot::volume], 1.0f);
    EXPECT_EQ (back.values[slot::disruptLeft], 0.0f);
    EXPECT_EQ (back.values[slot::bypass], 1.0f);
    EXPECT_EQ (back.values[slot::dopplerOn], 0.0f);
    EXPECT_EQ (rig.get (slot::bypass), 1.0f);
}

TEST (StateChunk, ShortOrBrokenChunksChangeNothingAndUnterminatedNamesAreCut)
{
    HostRig rig (kMaschine[0], kMaschine[1]);
    rig.set (kFreeSlot, 0.125f);
    const std::vector<unsigned char> before = rig.fx().getChunk (false);

    Chunk changed;
    changed.values[kFreeSlot] = 0.75f;
    // The copies share the 0.75 marker, so any chunk that was wrongly applied would change slot
    // 40.
    Chunk notANumber = changed, infinite = changed;
    notANumber.values[7] = std::numeric_limits<float>::quiet_NaN();
    infinite.values[9] = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        const void* data;
        int bytes;
    };
    for (const Case& c : { Case { "one byte short", &changed, kChunkBytes - 1 }, Case { "empty", &changed, 0 },
                           Case { "negative size", &changed, -1 }, Case { "no data", nullptr, kChunkBytes },
                           Case { "not a number", &notANumber, kChunkBytes }, Case { "infinite", &infinite, kChunkBytes } })
    {
        // Refusal is silent, because setChunk still returns 1. Only the unchanged image shows that
        // the chunk was refused.
        EXPECT_EQ (rig.fx().setChunk (c.data, c.bytes, false), 1) << c.what;
        EXPECT_EQ (rig.fx().getChunk (false), before) << c.what;
    }

    // A name field without a terminator gives its first 31 characters.
    std::vector<unsigned char> longer (kChunkBytes + 100, 'A');
    Chunk named;
    std::memcpy (longer.data(), named.values, sizeof (named.values));
    ASSERT_EQ (rig.fx().setChunk (longer.data(), (int) longer.size(), false), 1);
    EXPECT_EQ (std::string (Chunk::from (rig.fx().getChunk (false)).name), std::string (31, 'A'));
}
