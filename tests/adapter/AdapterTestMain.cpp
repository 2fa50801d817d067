// main() of the JUCE adapter tests: isolates home, settings and data in a
// temporary directory (as every test binary does), runs JUCE's message
// manager on this thread, and offers two helper modes:
//   <binary> --report-host-strings <effect.so> <core.so> <output file>
// (for the host identity test, which runs a renamed copy of this binary)
// writes the vendor and product strings the effect was given and the core's
// chunk flag, one per line;
//   <binary> --render-vst3 <bundle> <core>
// (for the installer's test: an installed bundle, in a Wine prefix of its
// own) loads the bundle as a VST3 host does, with the machine's own settings
// (the adapter reads `VST Path` there), lists its class and parameters, and
// renders the test signal through it and through <core> hosted directly:
// exit code 0 when the two outputs are equal bit for bit.

#include "AdapterFixture.h"
#include "DirectCore.h"
#include "TempDir.h"

#include "sys/Paths.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstring>
#include <fstream>
#include <iostream>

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

int renderVst3 (const char* bundlePath, const char* corePath)
{
    using namespace adaptertest;
    juce::PluginDescription description;
    juce::String error;
    auto plugin = loadVst3 (sys::pathFromUtf8 (bundlePath), description, error);
    if (plugin == nullptr)
    {
        std::cout << "cannot load " << bundlePath << ": " << error << '\n';
        return 2;
    }
    std::cout << "class: " << description.name << " | " << description.manufacturerName << " | " << description.category
              << " | " << description.version << '\n';
    const auto& parameters = plugin->getParameters();
    std::cout << "parameters: " << parameters.size() << '\n';
    if (parameters.size() != 256)
        return 3; // the bundle found no core

    DirectCore direct (corePath);
    plugin->prepareToPlay (kRate, kBlock);
    for (const auto& s : kSettings)
    {
        parameters[s.index]->setValue (s.value);
        direct.plugin->setParameter (s.index, s.value);
    }
    const juce::AudioBuffer<float> input = testSignal (2, kBlock * kBlocks);
    juce::AudioBuffer<float> viaBundle (input);
    processThrough (*plugin, viaBundle);
    const juce::AudioBuffer<float> expected = direct.process (input);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            if (viaBundle.getSample (ch, i) != expected.getSample (ch, i))
            {
                std::cout << "differs from the core hosted directly: channel " << ch << " sample " << i << '\n';
                return 1;
            }
    if (energy (expected, 0, 0, expected.getNumSamples()) <= 1.0)
    {
        std::cout << "the render is silent\n";
        return 1;
    }
    std::cout << input.getNumSamples() << " frames equal to the core hosted directly\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 4 && std::strcmp (argv[1], "--render-vst3") == 0)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return renderVst3 (argv[2], argv[3]);
    }

    testsupport::TempDir root;
    testsupport::isolateEnvironment (root.path());
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc == 5 && std::strcmp (argv[1], "--report-host-strings") == 0)
        return reportHostStrings (argv[2], argv[3], argv[4]);

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
