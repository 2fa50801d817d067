// The host identity the core sees through the adapter: the vendor and product
// rules, the host class the core derives from them, the strings actually
// delivered by JUCE's VST 2 hosting (through a probe effect), and the core's
// chunk flag when this test binary runs under the names of other hosts.

#include "AdapterFixture.h"

#include "adapter/HostIdentity.h"
#include "core/engine/HostClass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace adaptertest;
using kelvor::HostClass;
using kelvor::adapter::HostFacts;
using kelvor::adapter::HostIdentity;

namespace
{
enum class Class
{
    none,
    own,
    propellerhead
};

// Reduces the core's host flags to one value: own alone gives own, propellerhead alone gives
// propellerhead, and anything else (both flags, neither, or maschine or kore set) gives none.
Class classOf (const HostIdentity& id)
{
    const HostClass c = HostClass::fromHostStrings (id.vendor, id.product);
    if (c.maschine || c.kore)
        return Class::none; // not expected from the adapter; fails the comparisons below
    if (c.own && ! c.propellerhead)
        return Class::own;
    if (c.propellerhead && ! c.own)
        return Class::propellerhead;
    return Class::none;
}
} // namespace

TEST (HostIdentity, VendorAndProductByHost)
{
    struct Case
    {
        HostFacts facts;
        const char* vendor;
        const char* product;
        Class hostClass;
    };
    // The two flags in HostFacts pick the REAPER identity (second flag) or the Propellerhead one
    // (first flag) even for a neutral path such as /usr/bin/host; the path is matched regardless
    // of case ("reaper", "Reaper64"), and an empty path falls back to the adapter's own "TOLV" /
    // "QX-Merido".
    const Case cases[] = {
        { { "/usr/bin/ardour8", false, false }, "TOLV", "QX-Merido", Class::own },
        { { "/opt/Bitwig Studio/bitwig-studio", false, false }, "TOLV", "QX-Merido", Class::own },
        { { "/opt/REAPER/reaper", false, false }, "TOLV", "REAPER", Class::none },
        { { "/opt/x/Reaper64", false, false }, "TOLV", "REAPER", Class::none },
        { { "/usr/bin/host", false, true }, "TOLV", "REAPER", Class::none },
        { { "/opt/Propellerhead/Reason 12", false, false }, "PROP", "REASON", Class::propellerhead },
        { { "/usr/bin/host", true, false }, "PROP", "REASON", Class::propellerhead },
        { { "/opt/NI/Maschine 2", false, false }, "TOLV", "MASCHINE 2", Class::none },
        { { "/opt/NI/Komplete Kontrol", false, false }, "TOLV", "KOMPLETE KONTROL", Class::none },
        { { "", false, false }, "TOLV", "QX-Merido", Class::own },
    };
    for (const auto& c : cases)
    {
        // Labels each failure with the executable path; the last case's label is empty.
        SCOPED_TRACE (c.facts.executablePath);
        const HostIdentity id = HostIdentity::forHost (c.facts);
        EXPECT_EQ (id.vendor, c.vendor);
        EXPECT_EQ (id.product, c.product);
        EXPECT_EQ (classOf (id), c.hostClass);
    }
}

TEST (HostIdentity, LoadedEffectsAreGivenTheIdentityStrings)
{
    // The test binary's own name matches none of the listed hosts, so this process gets the
    // default identity.
    const HostIdentity& id = HostIdentity::ofThisProcess();
    EXPECT_EQ (id.vendor, "TOLV");
    EXPECT_EQ (id.product, "QX-Merido");

    // The probe effect reports the strings it received at creation as the names of its parameters
    // 0 (vendor) and 1 (product), so those names show what the adapter actually handed to a loaded
    // effect.
    auto probe = makeAdapter (juce::AudioProcessor::wrapperType_Undefined, { juce::File (KELVOR_HOST_PROBE_PATH) });
    ASSERT_TRUE (probe->hasCore()) << probe->loadError();
    EXPECT_EQ (probe->getParameterName (0), juce::String (id.vendor));
    EXPECT_EQ (probe->getParameterName (1), juce::String (id.product));

    // In the standalone app a JUCE application object exists, whose name stock
    // JUCE would give as the host's name; the answers stay the same.
    {
        // Constructing the application object registers it as JUCE's current instance, which the
        // assert checks; it lives only until the end of this block.
        struct App final : juce::JUCEApplication
        {
            const juce::String getApplicationName() override { return "KELVOR"; }
            const juce::String getApplicationVersion() override { return "1.0.0"; }
            void initialise (const juce::String&) override {}
            void shutdown() override {}
        } app;
        ASSERT_NE (juce::JUCEApplicationBase::getInstance(), nullptr);
        auto inApp = makeAdapter (juce::AudioProcessor::wrapperType_Standalone, { juce::File (KELVOR_HOST_PROBE_PATH) });
        EXPECT_EQ (inApp->getParameterName (0), juce::String (id.vendor));
        EXPECT_EQ (inApp->getParameterName (1), juce::String (id.product));
    }

    // In this host the core keeps its state as a chunk.
    auto core = makeAdapter (juce::AudioProcessor::wrapperType_VST3);
    // Loaded under the VST3 wrapper in a host that is not listed, the core is expected to use
    // chunks.
    ASSERT_TRUE (core->hasCore());
    EXPECT_TRUE (core->coreUsesChunks());
}

TEST (HostIdentity, TheCoreSeesTheHostClassOfTheRunningExecutable)
{
    namespace fs = std::filesystem;
    // Copies of this binary are run under other hosts' names; reading /proc/self/exe ties the test
    // to Linux.
    const fs::path self = fs::read_symlink ("/proc/self/exe");
    // The process id keeps the folders of concurrent runs apart.
    const fs::path dir = fs::temp_directory_path() / ("kelvor-hosts-" + std::to_string (::getpid()));
    fs::create_directories (dir);

    struct Case
    {
        const char* executableName;
        const char* vendor;
        const char* product;
        bool chunks;
    };
    const Case cases[] = {
        { "reaper", "TOLV", "REAPER", false },
        { "Reason", "PROP", "REASON", true },
        { "Maschine 2", "TOLV", "MASCHINE 2", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.executableName);
        const fs::path copy = dir / c.executableName;
        fs::copy_file (self, copy, fs::copy_options::overwrite_existing);
        const fs::path report = dir / "report.txt";
        // Removing the previous case's report keeps a stale file from passing this case.
        fs::remove (report);
        // The renamed copy, run with --report-host-strings, writes three lines to the report:
        // vendor, product, and the core's chunk flag as "1" or "0"; the quotes keep paths with
        // spaces such as "Maschine 2" whole.
        const std::string command = "\"" + copy.string() + "\" --report-host-strings \"" KELVOR_HOST_PROBE_PATH "\" \"" KELVOR_SO_PATH
                                    "\" \"" + report.string() + "\"";
        ASSERT_EQ (std::system (command.c_str()), 0) << command;
        std::ifstream in (report);
        std::string vendor, product, chunks;
        std::getline (in, vendor);
        std::getline (in, product);
        std::getline (in, chunks);
        EXPECT_EQ (vendor, c.vendor);
        EXPECT_EQ (product, c.product);
        // Of the three hosts, only Reason is expected to make the core keep its state as a chunk.
        EXPECT_EQ (chunks, c.chunks ? "1" : "0");
    }
    fs::remove_all (dir);
}
