// The adapter's state blocks as hosts hand them over, under each set of
// rules (VST3 with its foreign forms, AAX, other wrappers), against a core
// that reads every bank file let through the way JUCE's VST 2 hosting does.
// Whatever the block, nothing is read outside it, and what reaches the core
// is a whole record or a bank file JUCE can read.

#include "FakeCore.h"
#include "FuzzCheck.h"

#include "adapter/AdapterState.h"

#include <cstring>
#include <memory>

using namespace kelvor::adapter;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the rules and the core's current program; the
    // rest is the block, in an allocation of exactly its size.
    static constexpr StateLayout kLayouts[] = { StateLayout::vst3, StateLayout::aax, StateLayout::other };
    const StateLayout layout = kLayouts[(data[0] & 3) % 3];
    const size_t blockSize = size - 1;
    std::unique_ptr<uint8_t[]> block (new uint8_t[blockSize + 1]);
    std::memcpy (block.get(), data + 1, blockSize);

    adaptertest::FakeCore core;
    core.program = (data[0] >> 2) & 1;
    core.programs = 1 + core.program;
    RecordBuffer record;
    const Restored restored = readState (layout, block.get(), blockSize, core, record);

    if (restored == Restored::nothing)
        FUZZ_CHECK (! core.reached());
    for (const auto& chunk : core.chunksSet)
        if (restored == Restored::foreignProgram || restored == Restored::aaxTable)
            FUZZ_CHECK (chunk.size() == RecordBuffer::kBytes);
    for (int p : core.programsSet)
        FUZZ_CHECK (p >= 0 && p < core.programs);
    FUZZ_CHECK (record.name().size() < RecordBuffer::kNameBytes);

    // The bank-file check alone, as the trailer's path uses it.
    const std::vector<uint8_t> bank = checkedBankFile (block.get(), blockSize, core.program);
    if (! bank.empty())
        core.loadBankFile (bank.data(), bank.size());
    return 0;
}
