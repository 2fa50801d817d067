// The adapter state block with the built core: the VST3 layout and its
// trailer, the foreign forms a VST3 host may hand over, the AAX layout, and
// malformed blocks that must leave the core as it was.

#include "AdapterFixture.h"

#include <gtest/gtest.h>

using namespace adaptertest;
using juce::AudioProcessor;

namespace
{
/// Gives the adapter's core the chunk `chunk` (a bare chunk under VST3).
void applyChunk (AdapterAudioProcessor& adapter, const std::vector<uint8_t>& chunk)
{
    // ASSERT_NE in this void helper only returns from it, so the test goes on. The copy gives the
    // dispatcher a writable pointer; index 0 marks the data as a bank chunk and the value argument
    // carries its size.
    vst2::AEffect* fx = effectOf (adapter);
    ASSERT_NE (fx, nullptr);
    std::vector<uint8_t> copy (chunk);
    fx->dispatcher (fx, vst2::effSetChunk, 0, (vst2::VstIntPtr) copy.size(), copy.data(), 0.0f);
}

// Reads parameters 0 to 255 through the adapter itself, so a test can compare them with the values
// in the core's chunk.
std::vector<float> adapterValues (AdapterAudioProcessor& adapter)
{
    std::vector<float> v;
    for (int i = 0; i < 256; ++i)
        v.push_back (adapter.getParameter (i));
    return v;
}

/// A VST 2 opaque-chunk bank file around `chunk`, as the core's version writes it.
std::vector<uint8_t> chunkBank (const std::vector<uint8_t>& chunk)
{
    return adaptertest::chunkBank (chunk, 0x10000);
}

/// A VST 2 program file without its first four bytes, with `values`.
std::vector<uint8_t> foreignProgram (const std::string& name, const std::vector<float>& values)
{
    // The size counts what follows it: five 4-byte words plus the 28-byte name make 48, then 4
    // bytes per value, so ten values give 88 and a 92-byte block.
    std::vector<uint8_t> b;
    appendBE (b, (uint32_t) (48 + 4 * values.size())); // byte size (not used)
    appendText (b, "FxCk", 4);
    appendBE (b, 1);
    appendText (b, "KlVr", 4);
    appendBE (b, 0x10000);
    appendBE (b, (uint32_t) values.size());
    appendText (b, name, 28);
    for (float v : values)
        appendBEFloat (b, v);
    return b;
}

// A failed ASSERT in SetUp stops the test before its body, so no test runs without a chunk-based
// core.
class AdapterStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
        ASSERT_TRUE (adapter->hasCore());
        ASSERT_TRUE (adapter->coreUsesChunks()) << "the core does not keep its state as a chunk for the adapter";
    }

    std::unique_ptr<AdapterAudioProcessor> adapter;
};
} // namespace

TEST_F (AdapterStateTest, Vst3StateIsTheChunkBankWithTrailerAndRestoresEverything)
{
    const std::vector<uint8_t> chunk = makeChunk ("Wide Sweep");
    applyChunk (*adapter, chunk);

    const std::vector<uint8_t> state = stateOf (*adapter);
    // 1224 = a 160-byte bank header ending with the chunk size at 156, the 1056-byte chunk at 160,
    // a zero word at 1216 and the tag at 1220.
    ASSERT_EQ (state.size(), 1224u);
    EXPECT_EQ (std::string (state.begin(), state.begin() + 4), "CcnK");
    EXPECT_EQ (std::string (state.begin() + 8, state.begin() + 12), "FBCh");
    EXPECT_EQ (readBE (state, 156), 1056u);
    EXPECT_EQ (std::vector<uint8_t> (state.begin() + 160, state.begin() + 1216), chunk);
    EXPECT_EQ (readBE (state, 1216), 0u);
    EXPECT_EQ (std::string (state.end() - 4, state.end()), "TOLV");

    // A fresh adapter gets only the block, so the core's chunk, the adapter's parameters and
    // program 0 must all come from it.
    auto other = makeAdapter (AudioProcessor::wrapperType_VST3);
    restore (*other, state);
    EXPECT_EQ (chunkValues (bankChunkOf (*other)), chunkValues (chunk));
    EXPECT_EQ (chunkName (bankChunkOf (*other)), "Wide Sweep");
    EXPECT_EQ (adapterValues (*other), chunkValues (chunk));
    EXPECT_EQ (other->getCurrentProgram(), 0);
}

TEST_F (AdapterStateTest, BareChunkGoesToTheCoreUnchanged)
{
    const std::vector<uint8_t> chunk = makeChunk ("Bare", 0.3f);
    // The chunk arrives with no bank header or trailer.
    restore (*adapter, chunk);
    const std::vector<uint8_t> now = bankChunkOf (*adapter);
    EXPECT_EQ (chunkValues (now), chunkValues (chunk));
    EXPECT_EQ (chunkName (now), "Bare");
}

TEST_F (AdapterStateTest, VstContainerOfAVst2BankAppliesTheChunk)
{
    const std::vector<uint8_t> chunk = makeChunk ("From VST2", 0.5f);
    std::vector<uint8_t> block;
    appendText (block, "VstW", 4);
    appendBE (block, 8); // header length
    appendBE (block, 1); // version
    appendBE (block, 0); // bypass
    const std::vector<uint8_t> bank = chunkBank (chunk);
    block.insert (block.end(), bank.begin(), bank.end());

    restore (*adapter, block);
    EXPECT_EQ (chunkValues (bankChunkOf (*adapter)), chunkValues (chunk));
    EXPECT_EQ (chunkName (bankChunkOf (*adapter)), "From VST2");
    EXPECT_EQ (adapter->getCurrentProgram(), 0);
}

TEST_F (AdapterStateTest, ForeignProgramWith256ValuesRestoresValuesAndName)
{
    // Borrows a full set of values from a made chunk; the program brings its own name.
    std::vector<float> values = chunkValues (makeChunk ("", 0.2f));
    restore (*adapter, foreignProgram ("Old Project", values));
    EXPECT_EQ (chunkValues (bankChunkOf (*adapter)), values);
    EXPECT_EQ (chunkName (bankChunkOf (*adapter)), "Old Project");
}

TEST_F (AdapterStateTest, ForeignProgramWithTenValuesReplacesOnlyThose)
{
    applyChunk (*adapter, makeChunk ("Before", 0.1f));
    const std::vector<float> before = chunkValues (bankChunkOf (*adapter));
    const std::vector<float> ten = { 0.0f, 0.9f, 1.0f, 0.25f, 0.0f, 1.0f, 0.5f, 0.5f, 0.4f, 0.0f };
    restore (*adapter, foreignProgram ("Ten", ten));

    const std::vector<float> after = chunkValues (bankChunkOf (*adapter));
    ASSERT_EQ (after.size(), 256u);
    // The count word says ten, so indices 0 to 9 take the program's values and 10 to 255 keep
    // those of "Before".
    for (size_t k = 0; k < 256; ++k)
        EXPECT_EQ (after[k], k < 10 ? ten[k] : before[k]) << k;
    EXPECT_EQ (chunkName (bankChunkOf (*adapter)), "Ten");
}

TEST (AdapterAaxState, BlockIs1168BytesStartingWithVlotAndRoundTrips)
{
    auto aax = makeAdapter (AudioProcessor::wrapperType_AAX);
    ASSERT_TRUE (aax->hasCore());
    const std::vector<uint8_t> chunk = makeChunk ("A Name Of Thirty-One Characters", 0.4f);
    applyChunk (*aax, chunk);

    const std::vector<uint8_t> state = stateOf (*aax);
    // After the magic come three big-endian words, the name from byte 16, and 64 zero bytes at the
    // end.
    ASSERT_EQ (state.size(), 1168u);
    EXPECT_EQ (std::string (state.begin(), state.begin() + 4), "vlot");
    EXPECT_EQ (readBE (state, 4), 0u);
    EXPECT_EQ (readBE (state, 8), 256u);
    EXPECT_EQ (readBE (state, 12), 1u);
    // The string stops at the first zero byte, so this also checks that a terminator follows the
    // 31 characters.
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (state.data() + 16)), "A Name Of Thirty-One Characters");
    EXPECT_EQ (std::vector<uint8_t> (state.end() - 64, state.end()), std::vector<uint8_t> (64, 0));

    // Restored once as written and once with other first bytes, both must give the same values,
    // name and program.
    for (const char* magic : { "vlot", "XYZ!" })
    {
        SCOPED_TRACE (magic);
        std::vector<uint8_t> block = state;
        std::copy (magic, magic + 4, block.begin());
        auto other = makeAdapter (AudioProcessor::wrapperType_AAX);
        restore (*other, block);
        EXPECT_EQ (chunkValues (bankChunkOf (*other)), chunkValues (chunk));
        EXPECT_EQ (chunkName (bankChunkOf (*other)), "A Name Of Thirty-One Characters");
        EXPECT_EQ (other->getCurrentProgram(), 0);
    }
}

TEST_F (AdapterStateTest, MalformedBlocksLeaveTheCoreAsItWas)
{
    applyChunk (*adapter, makeChunk ("Keep Me", 0.6f));
    const std::vector<uint8_t> before = bankChunkOf (*adapter);
    const std::vector<uint8_t> good = stateOf (*adapter);

    // Keeping the last eight bytes, the zero word and the tag, gives a 708-byte block that ends
    // like a good one while its bank stops short.
    std::vector<uint8_t> truncated (good.begin(), good.begin() + 700);
    truncated.insert (truncated.end(), good.end() - 8, good.end());
    std::vector<uint8_t> hugeChunk = good;
    // Byte 156 is the high byte of the chunk size: 0x00000420 (1056) becomes 0x7f000420, about 2.1
    // billion, far past the block.
    hugeChunk[156] = 0x7f;
    std::vector<uint8_t> shortContainer;
    appendText (shortContainer, "VstW", 4);
    // A header length near 4 GiB with only a version word after it.
    appendBE (shortContainer, 0xfffffff0u);
    appendBE (shortContainer, 1);

    const std::vector<std::vector<uint8_t>> blocks = {
        {},
        { 'T', 'O', 'L', 'V' },
        { 1, 2, 3, 'T', 'O', 'L', 'V' },
        { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' },
        truncated,
        hugeChunk,
        shortContainer,
        std::vector<uint8_t> (1000, 0xff),
    };
    // All blocks go to the same adapter in turn, and each must leave the chunk exactly as "Keep
    // Me" set it.
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        SCOPED_TRACE (i);
        restore (*adapter, blocks[i]);
        EXPECT_EQ (bankChunkOf (*adapter), before);
    }
}
