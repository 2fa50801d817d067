#pragma once
// The host classes that decide whether the plug-in keeps its state as a chunk.
// They are recognised from the host's vendor and product strings, compared in
// upper case.

#include <string_view>

namespace kelvor
{
struct HostClass
{
    bool propellerhead = false; ///< vendor starts with "PROP"
    bool maschine = false;      ///< product is exactly "MASCHINE HOST"
    bool kore = false;          ///< product starts with "KORE"
    bool own = false;           ///< product is exactly "QX-MERIDO" (the maker's own host)

    /// Any of the four switches the effect's chunk flag on.
    bool usesChunks() const noexcept { return propellerhead || maschine || kore || own; }

    static HostClass fromHostStrings (std::string_view vendor, std::string_view product);
};
} // namespace kelvor
