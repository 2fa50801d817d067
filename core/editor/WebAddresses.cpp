/*
 * Reads the home page and download server settings, keeps each only when isAddress accepts it and
 * otherwise uses the default; hostOf cuts the host out of an address.
 */
#include "core/editor/WebAddresses.h"

#include "core/settings/SettingsNames.h"

#include <algorithm>

namespace kelvor
{
namespace
{
constexpr char kHttps[] = "https://";
constexpr char kHttp[] = "http://";

// rfind from position 0 only matches at the very start, so this is a prefix test.
bool startsWith (const std::string& text, const char* prefix) { return text.rfind (prefix, 0) == 0; }

/// An address with a scheme, a host and no blank or control character.
bool isAddress (const std::string& text, bool httpsOnly)
{
    const bool https = startsWith (text, kHttps);
    // Plain http passes only when httpsOnly is false.
    if (! https && (httpsOnly || ! startsWith (text, kHttp)))
        return false;
    if (hostOf (text).empty())
        return false;
    // Any byte at or below a space, or DEL, rejects the address; bytes above 0x7f count as
    // unsigned and pass.
    return std::none_of (text.begin(), text.end(), [] (char c) { return (unsigned char) c <= ' ' || c == 0x7f; });
}
} // namespace

std::string homePageAddress (const SettingsStore& settings)
{
    const std::string address = settings.readText (settings::kHomePage, settings::kHomePageBufferSize);
    return isAddress (address, false) ? address : settings::kDefaultHomePage;
}

std::string downloadServerAddress (const SettingsStore& settings)
{
    std::string address = settings.readText (settings::kDownloadServer, settings::kDownloadServerBufferSize);
    if (! isAddress (address, true))
        address = settings::kDefaultDownloadServer;
    while (! address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

std::string hostOf (const std::string& address)
{
    const std::size_t scheme = address.find ("://");
    if (scheme == std::string::npos)
        return {};
    const std::size_t start = scheme + 3;
    // The host ends at the first '/', '?' or '#', or at the end of the text.
    const std::size_t end = address.find_first_of ("/?#", start);
    std::string host = address.substr (start, end == std::string::npos ? std::string::npos : end - start);
    if (const std::size_t at = host.rfind ('@'); at != std::string::npos)
        host.erase (0, at + 1); // no user name in what is shown
    return host;
}
} // namespace kelvor
