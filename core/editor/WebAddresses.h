#pragma once
// The maker's web addresses, which are settings with defaults: the home page
// (`HomePage`, opened by the web-site area and the settings menu) and the
// download server (`DownloadServer`, asked by the update check). A setting
// that does not hold a usable address counts as missing.

#include "core/settings/SettingsStore.h"

#include <string>

namespace kelvor
{
/// `HomePage` when it holds an http or https address, else the default.
std::string homePageAddress (const SettingsStore& settings);
/// `DownloadServer` when it holds an https address (any '/' at its end
/// dropped), else the default.
std::string downloadServerAddress (const SettingsStore& settings);
/// The host of an address: "www.tolvane.com" of "https://www.tolvane.com/".
std::string hostOf (const std::string& address);
} // namespace kelvor
