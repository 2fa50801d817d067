// The adapter state block without JUCE, under AddressSanitizer: writers,
// readers and the rules for what is short, inconsistent or too long. The
// core is a fake that records what reaches it and reads every bank file the
// way JUCE's VST 2 hosting does (with JUCE's own, partial, bounds checks), so
// that a bank file we let through but JUCE would read past shows as an error.
// Every block is handed over in a heap allocation of exactly its size.

#include "BlockBytes.h"
#include "FakeCore.h"
#include "adapter/AdapterState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

using namespace kelvor::adapter;
using adaptertest::appendBE;
using adaptertest::appendText;
using adaptertest::be;
using adaptertest::FakeCore;
using adaptertest::record;

namespace
{
// ---------------------------------------------------------------- helpers

float valueOf (const std::vector<uint8_t>& chunk, size_t k)
{
    // A chunk is read as one record, with value k taken from it. The chunk must be at least a
    // record long: 1055 bytes is too short.
    RecordBuffer r;
    r.assign (chunk.data());
    return r.value (k);
}

std::string nameOf (const std::vector<uint8_t>& chunk)
{
    RecordBuffer r;
    r.assign (chunk.data());
    return r.name();
}

/// Reads `block` from an allocation of exactly its size.
Restored read (StateLayout layout, const std::vector<uint8_t>& block, FakeCore& core, RecordBuffer& buffer)
{
    // AddressSanitizer flags any read past the end of the block because the allocation is exactly
    // its size. An empty block still gets one byte, so readState sees a non-null pointer with
    // length 0.
    std::unique_ptr<uint8_t[]> exact (new uint8_t[std::max<size_t> (block.size(), 1)]);
    if (! block.empty())
        std::memcpy (exact.get(), block.data(), block.size());
    return readState (layout, exact.get(), block.size(), core, buffer);
}

// Copies the first n bytes of the block. n must not exceed its size.
std::vector<uint8_t> prefix (const std::vector<uint8_t>& block, size_t n) { return std::vector<uint8_t> (block.begin(), block.begin() + (long) n); }

Restored read (StateLayout layout, const std::vector<uint8_t>& block, FakeCore& core)
{
    // Each read gets its own fresh buffer, so nothing carries over between cases.
    RecordBuffer buffer;
    return read (layout, block, core, buffer);
}

// ---------------------------------------------------------------- block builders

std::vector<uint8_t> chunkBank (const std::vector<uint8_t>& chunk, int32_t claimedSize = -1)
{
    // The default of -1 is passed on to the shared builder. Other values write a claimed chunk
    // size that can differ from the real length, as in the 5000 case.
    return adaptertest::chunkBank (chunk, 1, claimedSize);
}

/// A parameter bank claiming `programs` programs, holding min(programs, 2)
/// (at least one) of `values` values; the first program's value count is
/// written as `firstCount`.
std::vector<uint8_t> parameterBank (int32_t programs, int32_t values, int32_t firstCount, const std::string& name)
{
    std::vector<uint8_t> b;
    appendText (b, "CcnK", 4);
    // The size field is written as 0, not as the block's real size.
    appendBE (b, 0);
    appendText (b, "FxBk", 4);
    appendBE (b, 1);
    appendText (b, "KlVr", 4);
    appendBE (b, 1);
    appendBE (b, (uint32_t) programs);
    // The bank header is seven 4-byte fields plus 128 zero bytes, 156 bytes in all. The chunk-size
    // and first-program offsets used in the tests count from there.
    b.insert (b.end(), 128, 0);
    // clamp writes one program for a claim of 0 or -1 and two for any larger claim. Program counts
    // that lie are therefore cheap to build.
    for (int32_t p = 0; p < std::clamp (programs, 1, 2); ++p)
    {
        appendText (b, "CcnK", 4);
        appendBE (b, 0);
        appendText (b, "FxCk", 4);
        appendBE (b, 1);
        appendText (b, "KlVr", 4);
        appendBE (b, 1);
        // Only the first program's count field can differ from the number of values actually
        // written.
        appendBE (b, (uint32_t) (p == 0 ? firstCount : values));
        // Each program has a 28-byte header followed by a 28-byte name field. For 256 values a
        // program takes 56 + 1024 = 1080 bytes.
        appendText (b, name, 28);
        for (int32_t k = 0; k < values; ++k)
            appendBE (b, std::bit_cast<uint32_t> (0.5f));
    }
    return b;
}

std::vector<uint8_t> withTrailer (std::vector<uint8_t> b, int32_t program = 0)
{
    // The trailer is 8 bytes: a big-endian program number followed by "TOLV". A 1216-byte bank
    // therefore gives a 1224-byte block, with the program number at offset 1216.
    appendBE (b, (uint32_t) program);
    appendText (b, "TOLV", 4);
    return b;
}

std::vector<uint8_t> foreignProgram (const std::string& name, size_t values, size_t nameField = 28)
{
    // This is a program block without its leading "CcnK". Its header is 24 bytes plus the name
    // field, 52 bytes with the default, so a 51-byte prefix is one byte short.
    std::vector<uint8_t> b;
    appendBE (b, 0);
    appendText (b, "FxCk", 4);
    appendBE (b, 1);
    appendText (b, "KlVr", 4);
    appendBE (b, 1);
    appendBE (b, (uint32_t) values);
    appendText (b, name, nameField);
    for (size_t k = 0; k < values; ++k)
        appendBE (b, std::bit_cast<uint32_t> (0.125f * (float) (k % 8)));
    return b;
}

std::vector<uint8_t> container (const std::vector<uint8_t>& inner, uint32_t headerLength = 8)
{
    // The 16-byte container header is "VstW", the header length, 1 and 0. An inner bank's field at
    // offset n therefore sits at 16 + n in the container.
    std::vector<uint8_t> b;
    appendText (b, "VstW", 4);
    appendBE (b, headerLength);
    appendBE (b, 1);
    appendBE (b, 0);
    b.insert (b.end(), inner.begin(), inner.end());
    return b;
}

std::vector<uint8_t> aaxBlock (int32_t program, int32_t values, int32_t programs, size_t entriesWritten, const std::string& name)
{
    // The header is 16 bytes: magic, program, value count and program count. Each entry is a
    // 64-byte name plus 4 bytes per value. For 256 values and one entry that makes 16 + 64 + 1024
    // + 64 = 1168.
    std::vector<uint8_t> b;
    appendText (b, "vlot", 4);
    appendBE (b, (uint32_t) program);
    appendBE (b, (uint32_t) values);
    appendBE (b, (uint32_t) programs);
    // The number of entries written can differ from the program count claimed in the header.
    for (size_t e = 0; e < entriesWritten; ++e)
    {
        appendText (b, name, 64);
        for (int32_t k = 0; k < values; ++k)
            appendBE (b, std::bit_cast<uint32_t> ((float) (k % 10) / 10.0f));
    }
    // This 64-byte zero tail follows the entries, and it is part of every size computed from this
    // builder.
    b.insert (b.end(), 64, 0);
    return b;
}
} // namespace

// ---------------------------------------------------------------- writing

TEST (StateWrite, Vst3IsTheCoresBankFileWithProgramAndMagic)
{
    FakeCore core;
    // The fake core's bank is its own chunk wrapped as a chunk bank, so the written block must
    // start with it byte for byte.
    core.bank = chunkBank (core.chunk);
    RecordBuffer buffer;
    const std::vector<uint8_t> block = writeState (StateLayout::vst3, core, buffer);
    ASSERT_EQ (block.size(), 1224u);
    EXPECT_TRUE (std::equal (core.bank.begin(), core.bank.end(), block.begin()));
    EXPECT_EQ (be (block.data() + 1216), 0u);
    EXPECT_EQ (std::string (block.end() - 4, block.end()), "TOLV");

    // The trailer is also dropped for the other layout, which leaves exactly the core's bank.
    core.program = 1; // not a valid program of the core: no trailer
    EXPECT_EQ (writeState (StateLayout::other, core, buffer), core.bank);
}

TEST (StateWrite, AaxTableHoldsTheCoresChunk)
{
    FakeCore core;
    core.chunk = record (0.1f, "Aax Name");
    RecordBuffer buffer;
    const std::vector<uint8_t> block = writeState (StateLayout::aax, core, buffer);
    ASSERT_EQ (block.size(), 1168u);
    EXPECT_EQ (std::string (block.begin(), block.begin() + 4), "vlot");
    // The header holds program 0, 256 values and 1 program. Entry 0's name starts at offset 16 and
    // its values at offset 80.
    EXPECT_EQ (be (block.data() + 4), 0u);
    EXPECT_EQ (be (block.data() + 8), 256u);
    EXPECT_EQ (be (block.data() + 12), 1u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (block.data() + 16)), "Aax Name");
    for (size_t k = 0; k < 256; ++k)
        ASSERT_EQ (std::bit_cast<float> (be (block.data() + 80 + 4 * k)), valueOf (core.chunk, k)) << k;

    // Round trip into another core.
    FakeCore other;
    // Reading the table gives the chunk to the other core and selects program 0.
    EXPECT_EQ (read (StateLayout::aax, block, other), Restored::aaxTable);
    ASSERT_EQ (other.chunksSet.size(), 1u);
    EXPECT_EQ (other.chunksSet[0], core.chunk);
    EXPECT_EQ (other.programsSet, std::vector<int> { 0 });
}

TEST (StateWrite, AaxWithoutChunkUsesTheParameterValuesAndAnyParameterCount)
{
    FakeCore core;
    // With no chunk and 300 parameters, the table is built from the fake core's parameter values.
    // The size is 16 + 64 + 1200 + 64 = 1344.
    core.chunk.clear();
    core.params = 300;
    RecordBuffer buffer;
    const std::vector<uint8_t> block = writeState (StateLayout::aax, core, buffer);
    ASSERT_EQ (block.size(), 4u * (300 + 16) + 80);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (block.data() + 16)), "Fallback");
    EXPECT_EQ (std::bit_cast<float> (be (block.data() + 80)), 0.25f);
    EXPECT_EQ (std::bit_cast<float> (be (block.data() + 80 + 4 * 299)), 0.0f);
}

// ---------------------------------------------------------------- reading, accepted forms

TEST (StateRead, TrailerHandsTheBankToTheHostingAndSelectsTheProgram)
{
    FakeCore core;
    const std::vector<uint8_t> bank = chunkBank (record (0.2f, "Bank"));
    // The core receives the bank with the 8-byte trailer removed, and then the trailer's program
    // is selected.
    EXPECT_EQ (read (StateLayout::vst3, withTrailer (bank), core), Restored::bankFile);
    ASSERT_EQ (core.banksLoaded.size(), 1u);
    EXPECT_EQ (core.banksLoaded[0], bank);
    EXPECT_EQ (core.programsSet, std::vector<int> { 0 });

    FakeCore outOfRange;
    // Program 5 does not exist in the fake core, so the bank is still loaded but no program is
    // selected.
    EXPECT_EQ (read (StateLayout::other, withTrailer (bank, 5), outOfRange), Restored::bankFile);
    EXPECT_TRUE (outOfRange.programsSet.empty());
}

TEST (StateRead, BareChunkAndContainerReachTheCoreAsChunk)
{
    const std::vector<uint8_t> chunk = record (0.3f, "Bare");
    FakeCore bare;
    EXPECT_EQ (read (StateLayout::vst3, chunk, bare), Restored::bareChunk);
    ASSERT_EQ (bare.chunksSet.size(), 1u);
    EXPECT_EQ (bare.chunksSet[0], chunk);

    FakeCore wrapped;
    // The chunk is taken out of the bank inside the container and set directly. A container
    // carries no program, so none is selected.
    EXPECT_EQ (read (StateLayout::vst3, container (chunkBank (chunk)), wrapped), Restored::bareChunk);
    ASSERT_EQ (wrapped.chunksSet.size(), 1u);
    EXPECT_EQ (wrapped.chunksSet[0], chunk);
    EXPECT_TRUE (wrapped.programsSet.empty());

    // A chunk size beyond the container's end is cut to what is there.
    FakeCore cut;
    EXPECT_EQ (read (StateLayout::vst3, container (chunkBank (chunk, 5000)), cut), Restored::bareChunk);
    ASSERT_EQ (cut.chunksSet.size(), 1u);
    EXPECT_EQ (cut.chunksSet[0], chunk);
}

TEST (StateRead, ForeignProgramReplacesTheValuesItHasAndTheName)
{
    // The counts 256, 10 and 300 cover a full program, a short one and a long one. Values past 256
    // are ignored, and slots past the count keep the core's current values.
    for (size_t count : { size_t (256), size_t (10), size_t (300) })
    {
        SCOPED_TRACE (count);
        FakeCore core;
        const std::vector<uint8_t> before = core.chunk;
        EXPECT_EQ (read (StateLayout::vst3, foreignProgram ("Old Project", count), core), Restored::foreignProgram);
        ASSERT_EQ (core.chunksSet.size(), 1u);
        const std::vector<uint8_t>& applied = core.chunksSet[0];
        // The applied chunk is always a whole record, whatever the count was.
        ASSERT_EQ (applied.size(), RecordBuffer::kBytes);
        for (size_t k = 0; k < 256; ++k)
            ASSERT_EQ (valueOf (applied, k), k < count ? 0.125f * (float) (k % 8) : valueOf (before, k)) << k;
        EXPECT_EQ (nameOf (applied), "Old Project");
        EXPECT_TRUE (core.programsSet.empty());
    }

    // A name filling its 28-byte field without a terminator.
    FakeCore full;
    const std::string name28 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01";
    // The name fills all 28 bytes with no terminator, and it must come through whole without any
    // read past its field.
    read (StateLayout::vst3, foreignProgram (name28, 4), full);
    ASSERT_EQ (full.chunksSet.size(), 1u);
    EXPECT_EQ (nameOf (full.chunksSet[0]), name28);
}

TEST (StateRead, AaxTakesTheFirstEntryNamesOf31AndAtMost256Values)
{
    const std::string longName (60, 'n');
    FakeCore core;
    // The header claims two programs and two entries are written, but only the first entry is
    // used. The 60-character name is kept as its first 31 characters, and only 256 of the 300
    // values are taken.
    EXPECT_EQ (read (StateLayout::aax, aaxBlock (0, 300, 2, 2, longName), core), Restored::aaxTable);
    ASSERT_EQ (core.chunksSet.size(), 1u);
    EXPECT_EQ (nameOf (core.chunksSet[0]), std::string (31, 'n'));
    EXPECT_EQ (valueOf (core.chunksSet[0], 255), 0.5f);

    // Any magic; a program number the core does not have is not selected.
    std::vector<uint8_t> block = aaxBlock (7, 256, 1, 1, "x");
    // Under the AAX layout the magic is not checked.
    std::memcpy (block.data(), "ABCD", 4);
    FakeCore other;
    EXPECT_EQ (read (StateLayout::aax, block, other), Restored::aaxTable);
    EXPECT_TRUE (other.programsSet.empty());

    // Fewer values than slots: the rest keep the core's current values.
    FakeCore few;
    const std::vector<uint8_t> before = few.chunk;
    read (StateLayout::aax, aaxBlock (0, 3, 1, 1, "few"), few);
    ASSERT_EQ (few.chunksSet.size(), 1u);
    // Only 3 values are given: slot 2 takes 0.2 and slot 3 keeps the core's value.
    EXPECT_EQ (valueOf (few.chunksSet[0], 2), 0.2f);
    EXPECT_EQ (valueOf (few.chunksSet[0], 3), valueOf (before, 3));
}

// ---------------------------------------------------------------- malformed blocks

TEST (StateRead, MalformedBlocksAreRejectedWithoutReachingTheCore)
{
    const std::vector<uint8_t> chunk = record (0.4f, "Chunk");

    std::vector<uint8_t> negativeChunk = container (chunkBank (chunk));
    // This sets the top byte of the inner bank's chunk-size field, at 16 + 156, making the size
    // negative as a signed 32-bit number.
    negativeChunk[16 + 156] = 0x80;
    std::vector<uint8_t> shortContainer = container ({});
    // The header length points far past the end of the block.
    std::vector<uint8_t> hugeHeader = container (chunkBank (chunk), 0xfffffff0u);

    struct Case
    {
        const char* what;
        StateLayout layout;
        std::vector<uint8_t> block;
    };
    // The cases are sizes just below each form's minimum, counts whose byte totals overflow or go
    // negative, nesting, and forms the other layout does not accept. "7 bytes" ends in "TOLV" but
    // cannot hold the 8-byte trailer.
    const Case cases[] = {
        { "empty", StateLayout::vst3, {} },
        { "4 bytes", StateLayout::vst3, { 'T', 'O', 'L', 'V' } },
        { "7 bytes", StateLayout::vst3, { 0, 0, 0, 'T', 'O', 'L', 'V' } },
        { "8 bytes, no trailer", StateLayout::vst3, { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' } },
        { "8 bytes, FxCk", StateLayout::vst3, { 0, 0, 0, 0, 'F', 'x', 'C', 'k' } },
        { "foreign program header cut", StateLayout::vst3, prefix (foreignProgram ("x", 0), 51) },
        { "bare chunk shorter than a record", StateLayout::vst3, prefix (chunk, 1055) },
        { "container shorter than its header", StateLayout::vst3, shortContainer },
        { "container header length past the end", StateLayout::vst3, hugeHeader },
        { "container with negative chunk size", StateLayout::vst3, negativeChunk },
        { "container in a container", StateLayout::vst3, container (container (chunkBank (chunk))) },
        { "AAX shorter than its header", StateLayout::aax, { 'v', 'l', 'o', 't', 0, 0, 0, 0, 0, 0, 1, 0 } },
        { "AAX entry cut", StateLayout::aax, prefix (aaxBlock (0, 256, 1, 1, "x"), 1000) },
        { "AAX huge value count", StateLayout::aax, aaxBlock (0, 0x7fffffff, 1, 0, "") },
        { "AAX negative value count", StateLayout::aax, aaxBlock (0, -4, 1, 0, "") },
        { "AAX huge program count", StateLayout::aax, aaxBlock (0, 256, 0x7fffffff, 1, "x") },
        { "AAX more programs than entries", StateLayout::aax, aaxBlock (0, 256, 3, 1, "x") },
        { "AAX no programs", StateLayout::aax, aaxBlock (0, 256, 0, 1, "x") },
        { "other wrapper: no foreign program", StateLayout::other, foreignProgram ("x", 10) },
        { "other wrapper: no container", StateLayout::other, container (std::vector<uint8_t> (100, 0)) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeCore core;
        EXPECT_EQ (read (c.layout, c.block, core), Restored::nothing);
        // reached() being false shows that no chunk, bank or program reached the core.
        EXPECT_FALSE (core.reached());
    }

    FakeCore nullData;
    RecordBuffer buffer;
    // A null pointer with a non-zero length must be rejected before anything is read.
    EXPECT_EQ (readState (StateLayout::vst3, nullptr, 100, nullData, buffer), Restored::nothing);
}

TEST (StateRead, BankFilesJuceWouldReadPastAreNotHandedOn)
{
    const std::vector<uint8_t> chunk = record (0.4f, "Chunk");
    const std::vector<uint8_t> good = chunkBank (chunk);

    std::vector<uint8_t> hugeChunkSize = good;
    // 0x7f in the top byte of the big-endian chunk size at offset 156 claims far more than the
    // bank holds, and 0xff at 751 makes it negative.
    hugeChunkSize[156] = 0x7f;
    std::vector<uint8_t> negativeChunkSize = good;
    negativeChunkSize[156] = 0xff;
    std::vector<uint8_t> programChunk (good);
    // "FPCh" at offset 8 turns the file into a program-chunk file. It is then cut to 59 bytes.
    std::memcpy (programChunk.data() + 8, "FPCh", 4);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bank;
    };
    const Case cases[] = {
        { "chunk bank cut in its chunk", prefix (good, 700) },
        { "chunk bank cut in its header", prefix (good, 100) },
        { "chunk size beyond the end", hugeChunkSize },
        { "negative chunk size", negativeChunkSize },
        { "program chunk cut", prefix (programChunk, 59) },
        { "parameter bank, huge program count", parameterBank (0x7fffffff, 256, 256, "p") },
        { "parameter bank, negative program count", parameterBank (-1, 256, 256, "p") },
        { "parameter bank, huge value count", parameterBank (1, 256, 0x7fffffff, "p") },
        { "parameter bank, negative value count", parameterBank (1, 256, -2, "p") },
        { "parameter bank without programs", prefix (parameterBank (1, 0, 0, ""), 156) },
        { "parameter bank cut", prefix (parameterBank (1, 256, 256, "p"), 900) },
        { "unknown kind", std::vector<uint8_t> (200, 'x') },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeCore core;
        // The bank is withheld but the trailer is still honoured: program 0 is selected and the
        // result is programOnly.
        EXPECT_EQ (read (StateLayout::vst3, withTrailer (c.bank), core), Restored::programOnly);
        EXPECT_TRUE (core.banksLoaded.empty());
        EXPECT_EQ (core.programsSet, std::vector<int> { 0 });
    }
}

TEST (StateRead, BankFilesAreHandedOnWithTheirNamesTerminated)
{
    // Names that fill their 28-byte fields: JUCE reads them up to a zero.
    const std::string fullName (28, 'q');
    FakeCore core;
    core.programs = 2;
    core.program = 1;
    EXPECT_EQ (read (StateLayout::vst3, withTrailer (parameterBank (2, 256, 256, fullName), 1), core), Restored::bankFile);
    ASSERT_EQ (core.banksLoaded.size(), 1u);
    const std::vector<uint8_t>& handed = core.banksLoaded[0];
    // In the copy handed on, the last byte of each name field is zeroed: the first program's at
    // 156 + 28 + 27, and the second one 1080 bytes later. The 27 characters before it stay, as 796
    // shows.
    EXPECT_EQ (handed[156 + 28 + 27], 0);
    EXPECT_EQ (handed[156 + 1080 + 28 + 27], 0);
    EXPECT_EQ (handed[156 + 28 + 26], 'q');
    // The trailer asks for program 1, which exists because programs is set to 2.
    EXPECT_EQ (core.programsSet, std::vector<int> { 1 });

    // A single VST 2 program file ("CcnK", size, "FxCk", ...).
    FakeCore single;
    std::vector<uint8_t> program = foreignProgram (fullName, 256);
    program.insert (program.begin(), { 'C', 'c', 'n', 'K' });
    // Putting "CcnK" back in front makes a complete program file: 56 header bytes plus 1024 value
    // bytes.
    ASSERT_EQ (program.size(), 56u + 1024);
    EXPECT_EQ (read (StateLayout::vst3, withTrailer (program), single), Restored::bankFile);
    ASSERT_EQ (single.banksLoaded.size(), 1u);
    // With no bank header, the name field starts at offset 28, so its last byte is at 28 + 27.
    EXPECT_EQ (single.banksLoaded[0][28 + 27], 0);
}
