// main() of the JUCE adapter tests: isolates home, settings and data in a
// temporary directory (as every test binary does), runs JUCE's message
// manager on this thread, and offers one helper mode used by the host identity
// test, which runs a renamed copy of this binary:
//   <binary> --report-host-strings <effect.so> <core.so> <output file>
// writes the vendor and product strings the effect was given and the core's
// chunk flag, one per line.

#include "AdapterFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstring>
#include <fstream>

namespace
{
int reportHostStrings (const char* effectPath, const char* corePath, const char* outputPath)
{
    auto probe = adaptertest::makeAdapter (juce::AudioProcessor::wrapperType_Undefined, { juce::File (effectPath) });
    auto core = adaptertest::makeAdapter (juce::AudioProcessor::wrapperType_Undefined, { juce::File (corePath) });
    if (! probe->hasCore() || ! core->hasCore())
        return 2;
    std::ofstream out (outputPath);
    out << probe->getParameterName (0) << '\n' << probe->getParameterName (1) << '\n' << (core->coreUsesChunks() ? 1 : 0) << '\n';
    return out ? 0 : 3;
}
} // namespace

int main (int argc, char** argv)
{
    testsupport::TempDir root;
    testsupport::isolateEnvironment (root.path());
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc == 5 && std::strcmp (argv[1], "--report-host-strings") == 0)
        return reportHostStrings (argv[2], argv[3], argv[4]);

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
