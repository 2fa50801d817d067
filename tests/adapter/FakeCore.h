#pragma once
// The core as the adapter's state code sees it, without JUCE: it records what
// reaches it and reads every bank file the way JUCE 7's VST 2 hosting does
// (VSTPluginInstance::loadFromFXBFile, with JUCE's own, partial, bounds
// checks), so that a bank file the state code lets through but JUCE would
// read past shows under AddressSanitizer. Shared by the state tests and the
// state fuzzer.

#include "adapter/AdapterState.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace adaptertest
{
using kelvor::adapter::CoreState;
using kelvor::adapter::RecordBuffer;

inline uint32_t be (const uint8_t* p) { return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | p[3]; }

inline std::vector<uint8_t> record (float base, const std::string& name)
{
    RecordBuffer r;
    for (size_t k = 0; k < RecordBuffer::kValues; ++k)
        r.setValue (k, base + (float) k / 1000.0f);
    r.setName (name);
    return std::vector<uint8_t> (r.data(), r.data() + RecordBuffer::kBytes);
}

/// The core as the state code sees it. bankFile reading mirrors JUCE 7's
/// VSTPluginInstance::loadFromFXBFile, including which bytes it touches.
struct FakeCore : CoreState
{
    int program = 0;
    int programs = 1;
    int params = 256;
    std::vector<uint8_t> chunk = record (0.5f, "Current");
    std::vector<uint8_t> bank;

    std::vector<std::vector<uint8_t>> chunksSet;
    std::vector<std::vector<uint8_t>> banksLoaded;
    std::vector<int> programsSet;
    size_t sink = 0;

    bool reached() const { return ! chunksSet.empty() || ! banksLoaded.empty() || ! programsSet.empty(); }

    int currentProgram() override { return program; }
    int numPrograms() override { return programs; }
    int numParameters() override { return params; }
    float parameter (int) override { return 0.25f; }
    std::string programName() override { return "Fallback"; }
    std::vector<uint8_t> saveBankFile() override { return bank; }
    std::vector<uint8_t> bankChunk() override { return chunk; }

    void setBankChunk (const uint8_t* data, size_t size) override
    {
        chunksSet.emplace_back (data, data + size);
        if (size >= RecordBuffer::kBytes)
            chunk.assign (data, data + RecordBuffer::kBytes);
    }

    void setCurrentProgram (int p) override { programsSet.push_back (p); }

    void loadBankFile (const uint8_t* data, size_t size) override
    {
        banksLoaded.emplace_back (data, data + size);
        readLikeJuce (data, size);
    }

    static bool magic (const uint8_t* p, const char* n)
    {
        const uint32_t v = be (p), m = be (reinterpret_cast<const uint8_t*> (n));
        const uint32_t swapped = (m >> 24) | ((m >> 8) & 0xff00u) | ((m << 8) & 0xff0000u) | (m << 24);
        return v == m || v == swapped;
    }

    void readName (const uint8_t* p) { sink += std::strlen (reinterpret_cast<const char*> (p)); }
    void readValues (const uint8_t* p, int32_t n)
    {
        for (int32_t i = 0; i < n && i < params; ++i) // only values of existing parameters are read
            sink += p[4 * i] + p[4 * i + 3];
    }

    void readProgram (const uint8_t* prog)
    {
        if (magic (prog, "CcnK") && magic (prog + 8, "FxCk"))
        {
            readName (prog + 28);
            readValues (prog + 56, (int32_t) be (prog + 24));
        }
    }

    void readLikeJuce (const uint8_t* d, size_t size)
    {
        if (size < 28 || ! magic (d, "CcnK"))
            return;
        if (magic (d + 8, "FxBk"))
        {
            const auto count = (int32_t) be (d + 24);
            if (count < 0)
                return;
            const auto numParams = (int32_t) be (d + 156 + 24);
            const long progLen = 60 + ((long) numParams - 1) * 4;
            for (int i = 0; i < count; ++i)
            {
                if (i == program)
                    continue;
                if (156 + i * progLen >= (long) size)
                    return;
                readProgram (d + 156 + i * progLen);
            }
            if (156 + program * progLen >= (long) size)
                return;
            readProgram (d + 156 + program * progLen);
        }
        else if (magic (d + 8, "FxCk"))
        {
            readName (d + 28);
            readValues (d + 56, (int32_t) be (d + 24));
        }
        else if (magic (d + 8, "FBCh"))
        {
            const auto n = (int32_t) be (d + 156);
            if ((size_t) n + 160 > size)
                return;
            for (int32_t i = 0; i < n; ++i)
                sink += d[160 + i];
        }
        else if (magic (d + 8, "FPCh"))
        {
            const auto n = (int32_t) be (d + 56);
            if ((size_t) n + 60 > size)
                return;
            for (int32_t i = 0; i < n; ++i)
                sink += d[60 + i];
            readName (d + 28);
        }
    }
};

} // namespace adaptertest
