#pragma once
// Big-endian helpers for building state blocks and VST 2 files by hand,
// shared by the adapter tests with and without JUCE.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace adaptertest
{
inline void appendBE (std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((uint8_t) (v >> shift));
}

inline void appendBEFloat (std::vector<uint8_t>& out, float v) { appendBE (out, std::bit_cast<uint32_t> (v)); }

/// `text` in a zero-padded field of `field` bytes (cut to the field).
inline void appendText (std::vector<uint8_t>& out, const std::string& text, size_t field)
{
    for (size_t i = 0; i < field; ++i)
        out.push_back (i < text.size() ? (uint8_t) text[i] : 0);
}

/// A VST 2 opaque-chunk bank file ("CcnK"/"FBCh") around `chunk`, written by
/// an effect of version `effectVersion`; its chunk-size field holds
/// `claimedSize`, or the real size when that is negative.
inline std::vector<uint8_t> chunkBank (const std::vector<uint8_t>& chunk, uint32_t effectVersion, int32_t claimedSize = -1)
{
    std::vector<uint8_t> b;
    appendText (b, "CcnK", 4);
    appendBE (b, 0);
    appendText (b, "FBCh", 4);
    appendBE (b, 1);
    appendText (b, "KlVr", 4);
    appendBE (b, effectVersion);
    appendBE (b, 1);
    b.insert (b.end(), 128, 0);
    appendBE (b, (uint32_t) (claimedSize < 0 ? (int32_t) chunk.size() : claimedSize));
    b.insert (b.end(), chunk.begin(), chunk.end());
    return b;
}

inline uint32_t readBE (const std::vector<uint8_t>& data, size_t offset)
{
    return ((uint32_t) data.at (offset) << 24) | ((uint32_t) data.at (offset + 1) << 16) | ((uint32_t) data.at (offset + 2) << 8)
           | (uint32_t) data.at (offset + 3);
}
} // namespace adaptertest
