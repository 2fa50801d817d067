/*
 * Assembles the settings menu's about message from fixed credit and rights texts, the formatted
 * vendor version, the platform name and the host part of the home page address.
 */
#include "core/editor/AboutBox.h"

#include "core/editor/VersionText.h"
#include "core/editor/WebAddresses.h"

namespace kelvor
{
namespace
{
constexpr char kCredits[] = "the Tolvane KELVOR team";
constexpr char kGraphicsCredits[] = "the Tolvane KELVOR team";
constexpr char kRights[] = "Copyright (C) Tolvane. All rights reserved.";
} // namespace

std::string aboutText (int vendorVersion, const std::string& homePage)
{
    // versionNumberText formats the version. hostOf keeps only the host part of the address, which
    // forms the final line.
    return std::string ("Tolvane KELVOR Effect.\n")
           + "VST2.4/3 Plugin Version " + versionNumberText (vendorVersion) + " for " + platformName() + ".\n"
           + "By " + kCredits + ".\n"
           + "Graphics By " + kGraphicsCredits + ".\n"
           + "\n"
           + kRights + "\n"
           + hostOf (homePage) + ".\n";
}
} // namespace kelvor
