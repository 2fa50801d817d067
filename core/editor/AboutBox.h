#pragma once
// The text of the settings menu's "About KELVOR" message: product, version
// and platform, credits, rights and the maker's web address, each line ending
// with a line feed.

#include <string>

namespace kelvor
{
/// For the vendor version (0x10000 is 1.0.0a) and the maker's home page.
std::string aboutText (int vendorVersion, const std::string& homePage);
} // namespace kelvor
