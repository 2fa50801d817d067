// Cross-check of our VST 2.4 interface headers: JUCE's VST 2 hosting, compiled
// against them exactly as the adapter is, loads VST 2 plug-ins from Debian's
// dpf-plugins-vst package and processes audio with them. A wrong record layout,
// opcode or structure would show here with plug-ins we did not write.
// Skipped when the package is not installed (the test command's set-up installs it).

#include "AdapterFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace adaptertest;

namespace
{
class Vst2CrossCheck : public ::testing::TestWithParam<const char*>
{
};

double rms (const juce::AudioBuffer<float>& b, int ch)
{
    double sum = 0.0;
    for (int i = 0; i < b.getNumSamples(); ++i)
        sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return std::sqrt (sum / b.getNumSamples());
}
} // namespace

TEST_P (Vst2CrossCheck, LoadsAndProcessesADebianVst2PlugIn)
{
    const juce::File file = juce::File (KELVOR_DPF_VST_DIR).getChildFile (GetParam());
    if (! file.existsAsFile())
        GTEST_SKIP() << file.getFullPathName() << " is not installed (package dpf-plugins-vst)";

    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile (found, file.getFullPathName());
    ASSERT_EQ (found.size(), 1);
    const juce::PluginDescription& d = *found[0];
    EXPECT_FALSE (d.name.isEmpty());
    EXPECT_FALSE (d.manufacturerName.isEmpty());
    EXPECT_NE (d.uniqueId, 0);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VSTPluginFormat());
    juce::String error;
    auto plugin = formats.createPluginInstance (d, 44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    const auto& parameters = plugin->getParameters();
    ASSERT_GT (parameters.size(), 0);
    for (auto* p : parameters)
    {
        EXPECT_FALSE (p->getName (64).isEmpty());
        EXPECT_GE (p->getValue(), 0.0f);
        EXPECT_LE (p->getValue(), 1.0f);
    }

    plugin->prepareToPlay (44100.0, 512);
    const juce::AudioBuffer<float> input = testSignal (2, 512);
    juce::AudioBuffer<float> buffer (input);
    juce::MidiBuffer midi;
    double level = 0.0;
    bool changed = false;
    for (int round = 0; round < 16; ++round)
    {
        buffer.makeCopyOf (input);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                changed = changed || buffer.getSample (ch, i) != input.getSample (ch, i);
            }
        level = std::max ({ level, rms (buffer, 0), rms (buffer, 1) });
    }
    EXPECT_GT (level, 0.01) << "the plug-in produced silence";
    EXPECT_TRUE (changed) << "the plug-in did not process the audio";

    // Its state survives a round trip through the hosting layer.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Dpf, Vst2CrossCheck, ::testing::Values ("PingPongPan-vst.so", "MVerb-vst.so"),
                          [] (const auto& info) {
                              std::string name = info.param;
                              return name.substr (0, name.find ('-'));
                          });
