// Controller-map files (".ecs") as a user or another program may leave them:
// the parser never fails on any bytes; what it accepts is 129 entries within
// 0..256, which written again (as the save writes them) and read back, from
// memory and through a file, give the same map.

#include "FuzzCheck.h"

#include "core/midi/EcsFile.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace
{
std::filesystem::path scratchFile;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static char root[] = "/tmp/kelvor-fuzz-ecs-XXXXXX";
    if (mkdtemp (root) == nullptr)
        return 1;
    scratchFile = std::filesystem::path (root) / "Fuzz.ecs";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string_view bytes (reinterpret_cast<const char*> (data), size);
    const auto entries = kelvor::ecs::parse (bytes);
    if (! entries)
        return 0;
    for (const int32_t e : *entries)
        FUZZ_CHECK (e >= 0 && e <= kelvor::ecs::kMaxValue);

    const std::string written = kelvor::ecs::format (*entries);
    FUZZ_CHECK (kelvor::ecs::parse (written) == entries);
    FUZZ_CHECK (kelvor::ecs::writeFile (scratchFile, *entries));
    FUZZ_CHECK (kelvor::ecs::readFile (scratchFile) == entries);
    return 0;
}
