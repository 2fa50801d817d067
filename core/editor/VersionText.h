#pragma once
// KELVOR's version as the editor shows it: the back screen's version line,
// the about message and the update check's version tag. The number comes from
// the three bytes of the vendor version; the letter is the release's.

#include <string>

namespace kelvor
{
/// The release letter that follows the version number ("1.0.0a").
inline constexpr char kVersionLetter = 'a';
/// The prefix of a version tag ("KELVOR_1_0_0a").
inline constexpr char kVersionTagPrefix[] = "KELVOR_";

/// "1.0.0a" for 0x10000.
std::string versionNumberText (int vendorVersion);
/// "KELVOR_1_0_0a" for 0x10000: the number with "_" for ".".
std::string versionTag (int vendorVersion);
/// The platform the core was built for ("Linux").
const char* platformName() noexcept;

/// "KELVOR: <platform> VST version a.b.ca, <n> Bits" from the three bytes of
/// the vendor version, naming the platform and word size it was built for —
/// for example "KELVOR: Linux VST version 1.0.0a, 64 Bits" for 0x10000.
std::string versionReadoutText (int vendorVersion);
} // namespace kelvor
