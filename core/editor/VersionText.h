#pragma once
// The version line of the back screen.

#include <string>

namespace kelvor
{
/// "KELVOR: <platform> VST version a.b.ca, <n> Bits" from the three bytes of
/// the vendor version, naming the platform and word size it was built for —
/// for example "KELVOR: Linux VST version 1.0.0a, 64 Bits" for 0x10000.
std::string versionReadoutText (int vendorVersion);
} // namespace kelvor
