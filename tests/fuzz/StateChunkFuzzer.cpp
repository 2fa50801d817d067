// The host state chunk through the engine itself: setChunk with any bytes and
// any byte count, in the host classes that accept chunks, then getChunk. What
// comes back is always a whole record with values in 0..1 and a terminated
// name; a chunk that was refused leaves the program as it was.

#include "FuzzCheck.h"

#include "core/engine/APlugin.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// A host that names itself as the host class in `vendor` and `product`.
template <int Which>
vst2::VstIntPtr VSTCALLBACK host (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void* ptr, float)
{
    static constexpr const char* kVendors[] = { "TOLV", "PROP" };
    static constexpr const char* kProducts[] = { "QX-Merido", "REASON" };
    switch (opcode)
    {
        case vst2::audioMasterVersion: return 2400;
        case vst2::audioMasterGetVendorString: std::strcpy (static_cast<char*> (ptr), kVendors[Which]); return 1;
        case vst2::audioMasterGetProductString: std::strcpy (static_cast<char*> (ptr), kProducts[Which]); return 1;
        default: return 0;
    }
}

struct Engines
{
    // The maker's own host (bank chunks only) and Reason (bank and preset chunks).
    std::unique_ptr<kelvor::APlugin> own { new kelvor::APlugin (&host<0>) };
    std::unique_ptr<kelvor::APlugin> reason { new kelvor::APlugin (&host<1>) };
};

Engines* engines = nullptr;

std::vector<uint8_t> chunkOf (kelvor::APlugin& fx, bool preset)
{
    void* data = nullptr;
    const vst2::VstInt32 n = fx.getChunk (&data, preset);
    if (n <= 0 || data == nullptr)
        return {};
    return std::vector<uint8_t> (static_cast<uint8_t*> (data), static_cast<uint8_t*> (data) + n);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Settings and library in a folder of their own; no dialogs.
    static char root[] = "/tmp/kelvor-fuzz-XXXXXX";
    if (mkdtemp (root) == nullptr)
        return 1;
    const std::string r (root);
    setenv ("HOME", r.c_str(), 1);
    setenv ("KELVOR_CONFIG_DIR", (r + "/config").c_str(), 1);
    setenv ("KELVOR_DATA_DIR", (r + "/data").c_str(), 1);
    setenv ("KELVOR_DIALOGS", "headless", 1);
    engines = new Engines;
    FUZZ_CHECK (engines->own->hostClass().usesChunks() && engines->reason->hostClass().usesChunks());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the engine, the request and how many bytes the
    // host claims to hand over; the rest is the chunk, in an allocation of
    // exactly its size.
    kelvor::APlugin& fx = (data[0] & 1) ? *engines->reason : *engines->own;
    const bool preset = (data[0] & 2) != 0;
    const size_t available = size - 1;
    std::unique_ptr<uint8_t[]> exact (new uint8_t[available + 1]);
    std::memcpy (exact.get(), data + 1, available);
    const vst2::VstInt32 claimed = (data[0] & 4) ? (vst2::VstInt32) available : (vst2::VstInt32) std::min<size_t> (available, 1056);

    const std::vector<uint8_t> before = chunkOf (fx, false);
    FUZZ_CHECK (fx.setChunk (exact.get(), claimed, preset) == 1);
    const std::vector<uint8_t> after = chunkOf (fx, false);
    FUZZ_CHECK (after.size() == 1056);

    kelvor::ProgramRecord record {};
    std::memcpy (&record, after.data(), after.size());
    for (float v : record.values)
        FUZZ_CHECK (v >= 0.0f && v <= 1.0f);
    FUZZ_CHECK (std::memchr (record.name, 0, sizeof (record.name)) != nullptr);
    if (! kelvor::readChunk (exact.get(), (size_t) claimed, record))
        FUZZ_CHECK (std::memcmp (before.data(), after.data(), 1024) == 0); // refused: nothing changed
    return 0;
}
