#pragma once
// The host vendor and product strings the adapter presents to the core.
//
// The core keeps its state as a chunk only in certain host classes, which it
// recognises from these two strings. The adapter presents itself as the
// maker's own host ("QX-Merido") so that the core keeps its state as a chunk,
// except where the real host needs otherwise:
//   vendor:  "PROP" in Reason, "TOLV" everywhere else;
//   product: "QX-Merido"; replaced by the host executable's file name in upper
//            case when that name contains MASCHINE, KOMPLETE, REAPER or
//            REASON; "REASON" in Reason, "REAPER" in Reaper (these last).
//
// Reason and Reaper are recognised by JUCE's host detection and, because
// JUCE 7 detects neither on Linux, also by the executable's file name
// ("reaper", else "reason", case-insensitive), the rule JUCE applies on its
// other platforms.
//
// The answers reach the core through the host callback hook of
// AdapterJuceConfig.h.

#include <string>

namespace kelvor::adapter
{
/// What the identity depends on.
struct HostFacts
{
    std::string executablePath; ///< full path of the host executable
    bool detectedReason = false; ///< JUCE's host detection reports Reason
    bool detectedReaper = false; ///< JUCE's host detection reports Reaper

    /// The facts of the running process.
    static HostFacts ofThisProcess();
};

struct HostIdentity
{
    std::string vendor;
    std::string product;

    static HostIdentity forHost (const HostFacts& facts);
    /// Computed once for the running process (the host does not change).
    static const HostIdentity& ofThisProcess();
};
} // namespace kelvor::adapter
