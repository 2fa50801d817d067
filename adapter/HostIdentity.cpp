/*
 * Works out the vendor and product strings once per process from the host executable's file name
 * and JUCE's host detection, then copies them into caller buffers for the host string queries.
 * HostFacts gathers the inputs, forHost turns them into a HostIdentity, ofThisProcess caches the
 * result, and answerHostStringQuery is where callers read it.
 */
#include "adapter/HostIdentity.h"

#include "adapter/AdapterJuceConfig.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstring>

namespace kelvor::adapter
{
namespace
{
// Only ASCII a to z are raised; any other byte, including UTF-8 sequences, is left unchanged.
std::string upper (std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = (char) (c - 'a' + 'A');
    return s;
}

bool contains (const std::string& text, const char* part) { return text.find (part) != std::string::npos; }
} // namespace

HostFacts HostFacts::ofThisProcess()
{
    HostFacts facts;
    facts.executablePath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName().toStdString();
    const juce::PluginHostType host;
    facts.detectedReason = host.isReason();
    facts.detectedReaper = host.isReaper();
    return facts;
}

HostIdentity HostIdentity::forHost (const HostFacts& facts)
{
    // Only '/' is taken as a separator, so a path without one is matched as a whole.
    const auto slash = facts.executablePath.find_last_of ('/');
    const std::string fileName = upper (slash == std::string::npos ? facts.executablePath
                                                                   : facts.executablePath.substr (slash + 1));
    // The detected flag or the name settles the first match. A name containing both substrings
    // counts only for this one, because the second test needs it false.
    const bool reaper = facts.detectedReaper || contains (fileName, "REAPER");
    const bool reason = facts.detectedReason || (! reaper && contains (fileName, "REASON"));

    HostIdentity id;
    id.vendor = reason ? "PROP" : "TOLV";
    id.product = "QX-Merido";
    if (contains (fileName, "MASCHINE") || contains (fileName, "KOMPLETE") || contains (fileName, "REAPER")
        || contains (fileName, "REASON"))
        id.product = fileName;
    // These two run last and in this order, so if both flags are set the product ends as the
    // second one, while the vendor still follows the first.
    if (reason)
        id.product = "REASON";
    if (reaper)
        id.product = "REAPER";
    return id;
}

const HostIdentity& HostIdentity::ofThisProcess()
{
    // A function-local static is built on first use. If forHost throws, the static stays unbuilt
    // and the next call tries again.
    static const HostIdentity identity = forHost (HostFacts::ofThisProcess());
    return identity;
}

intptr_t answerHostStringQuery (int32_t opcode, void* dest) noexcept
{
    // The host's side of the two queries: 64-byte buffers, of which at most 63
    // bytes (with the terminating zero) are written, as JUCE's own answer does.
    constexpr size_t maxBytes = 63;
    try
    {
        const HostIdentity& id = HostIdentity::ofThisProcess();
        const std::string& text = opcode == 32 ? id.vendor : id.product;
        // The copy is capped at 62 bytes so that, with the zero at index n, no more than 63 bytes
        // are written. A 70-byte product gives 62 bytes, with the zero at index 62.
        const size_t n = std::min (text.size(), maxBytes - 1);
        std::memcpy (dest, text.data(), n);
        static_cast<char*> (dest)[n] = 0;
    }
    catch (...)
    {
        // On any failure the caller still gets an empty, terminated string, and the function
        // returns 1 as it does on success.
        static_cast<char*> (dest)[0] = 0;
    }
    return 1;
}
} // namespace kelvor::adapter
