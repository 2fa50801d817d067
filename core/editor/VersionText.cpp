#include "core/editor/VersionText.h"

#include <cstdio>

namespace kelvor
{
namespace
{
#if defined(__linux__)
constexpr const char* kPlatform = "Linux";
#elif defined(__APPLE__)
constexpr const char* kPlatform = "Mac";
#elif defined(_WIN32)
constexpr const char* kPlatform = "PC";
#else
constexpr const char* kPlatform = "Unix";
#endif
constexpr int kWordBits = int (sizeof (void*) * 8);
} // namespace

std::string versionReadoutText (int vendorVersion)
{
    char text[96];
    std::snprintf (text, sizeof (text), "KELVOR: %s VST version %d.%d.%da, %d Bits", kPlatform, (vendorVersion >> 16) & 0xff,
                   (vendorVersion >> 8) & 0xff, vendorVersion & 0xff, kWordBits);
    return text;
}
} // namespace kelvor
