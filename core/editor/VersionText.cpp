/*
 * Turns the vendor version into text. versionWith reads the three low bytes as major, minor and
 * patch and appends kVersionLetter. The platform name and word size are fixed at build time by the
 * target's macros and pointer size.
 */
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
// This is 64 where pointers are 8 bytes.
constexpr int kWordBits = int (sizeof (void*) * 8);

std::string versionWith (int vendorVersion, char separator)
{
    char text[48];
    // For 0x010203 and '_' this gives "1_2_3a". The longest result, "255_255_255a", fits the
    // 48-byte buffer.
    std::snprintf (text, sizeof (text), "%d%c%d%c%d%c", (vendorVersion >> 16) & 0xff, separator, (vendorVersion >> 8) & 0xff,
                   separator, vendorVersion & 0xff, kVersionLetter);
    return text;
}
} // namespace

std::string versionNumberText (int vendorVersion) { return versionWith (vendorVersion, '.'); }

std::string versionTag (int vendorVersion) { return kVersionTagPrefix + versionWith (vendorVersion, '_'); }

const char* platformName() noexcept { return kPlatform; }

std::string versionReadoutText (int vendorVersion)
{
    return std::string ("KELVOR: ") + kPlatform + " VST version " + versionNumberText (vendorVersion) + ", "
           + std::to_string (kWordBits) + " Bits";
}
} // namespace kelvor
