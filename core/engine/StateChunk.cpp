/*
 * Decides, per host class, which chunk image each chunk call uses, and checks a host chunk before
 * it is copied into a program record.
 */
#include "core/engine/StateChunk.h"

#include <cmath>
#include <cstring>

namespace kelvor
{
ChunkPolicy chunkPolicyFor (const HostClass& host) noexcept
{
    using I = ChunkImage;
    //                  get bank   get preset  set bank   set preset
    if (host.maschine)
        return { I::preset, I::none, I::preset, I::none };
    if (host.propellerhead)
        return { I::bank, I::preset, I::bank, I::preset };
    if (host.own)
        return { I::bank, I::none, I::bank, I::none };
    return {}; // KORE and every other host: no chunk either way
}

bool readChunk (const void* data, std::size_t byteCount, ProgramRecord& image) noexcept
{
    if (data == nullptr || byteCount < kChunkSize)
        return false;
    const auto* bytes = static_cast<const unsigned char*> (data);

    float values[kNumParams];
    // The floats are copied into a local buffer and checked there first, so a rejected chunk
    // leaves image unchanged.
    std::memcpy (values, bytes, sizeof (values));
    for (float v : values)
        if (! std::isfinite (v))
            return false;

    std::memcpy (image.values.data(), values, sizeof (values));
    const char* name = reinterpret_cast<const char*> (bytes + sizeof (values));
    std::memset (image.name, 0, sizeof (image.name));
    // The name buffer is zeroed first and at most kProgramNameSize − 1 bytes are copied, so the
    // stored name is always terminated.
    std::memcpy (image.name, name, strnlen (name, kProgramNameSize - 1));
    return true;
}
} // namespace kelvor
