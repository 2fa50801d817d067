// The built KELVOR.vst3 loaded the way a VST3 host loads it (JUCE's VST3
// hosting), from a copy in a temporary folder: its identity, the core's
// parameters, audio, and the bundle without a core.

#include "Vst3Bundle.h"

using namespace adaptertest;

// Loads the copy that carries its core and checks what a host sees: the description the scan
// reports and the core's parameters behind the wrapper.
TEST_F (Vst3Bundle, IdentityAndTheCoresParameters)
{
    juce::PluginDescription description;
    auto plugin = load (copyBundle (true), &description);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (description.name, "KELVOR");
    EXPECT_EQ (description.manufacturerName, "Tolvane");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Fx|Surround");
    EXPECT_FALSE (description.isInstrument);

    // The core's 256 parameters; the host's bypass is the core's "Bypass On"
    // (JUCE's wrapper adds no second one).
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 256);
    // The bypass the host sees is the same object as parameter 2, which shows the core's switch
    // stands in for the host's bypass.
    EXPECT_EQ (plugin->getBypassParameter(), parameters[2]);
    EXPECT_EQ (parameters[2]->getName (100), "Bypass On");
    EXPECT_EQ (parameters[1]->getName (100), "Volume");
    EXPECT_EQ (parameters[19]->getName (100), "Doppler Volume Amount");
    // Indices 0, 8, 20 and 255 are named after their index and are not automatable, unlike Volume
    // at 1.
    for (int i : { 0, 8, 20, 255 })
    {
        EXPECT_EQ (parameters[i]->getName (100), "internal_" + juce::String (i));
        EXPECT_FALSE (parameters[i]->isAutomatable()) << i;
    }
    EXPECT_TRUE (parameters[1]->isAutomatable());
    EXPECT_TRUE (parameters[2]->isDiscrete());
    EXPECT_EQ (parameters[2]->getNumSteps(), 2);
}

TEST_F (Vst3Bundle, ProcessesAudioLikeTheAdapter)
{
    auto plugin = load (copyBundle (true));
    ASSERT_NE (plugin, nullptr);
    // The same plug-in built in the process as a VST3 adapter, so its output can be compared
    // sample for sample with the loaded bundle's.
    auto adapter = makeAdapter (juce::AudioProcessor::wrapperType_VST3);
    plugin->prepareToPlay (44100.0, 512);
    adapter->prepareToPlay (44100.0, 512);
    // The same normalized values on both: parameter 3 at 0.2 and parameter 1 at 0.5.
    for (auto [index, value] : { std::pair { 3, 0.2f }, std::pair { 1, 0.5f } })
    {
        plugin->getParameters()[index]->setValue (value);
        adapter->setParameter (index, value);
    }

    const juce::AudioBuffer<float> input = testSignal (2, 512);
    juce::AudioBuffer<float> a, b;
    juce::MidiBuffer midi;
    // Both buffers are refilled from the input each round, so only the fourth block's output is
    // compared.
    for (int round = 0; round < 4; ++round)
    {
        a.makeCopyOf (input);
        b.makeCopyOf (input);
        plugin->processBlock (a, midi);
        adapter->processBlock (b, midi);
    }
    double difference = 0.0, level = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
        {
            difference = std::max (difference, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
            level = std::max (level, (double) std::abs (a.getSample (ch, i)));
        }
    // The level check keeps the equality below from passing on two silent outputs.
    EXPECT_GT (level, 0.01);
    // The difference is the largest absolute gap over both channels and all 512 samples, and it
    // must be exactly zero.
    EXPECT_EQ (difference, 0.0);
}

TEST_F (Vst3Bundle, TheHostsBypassIsTheCoresSwitch)
{
    auto plugin = load (copyBundle (true));
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    plugin->getParameters()[3]->setValue (0.0f); // hard left: the right channel is silent
    plugin->getParameters()[7]->setValue (0.0f); // no spring return
    plugin->prepareToPlay (44100.0, 512);

    const juce::AudioBuffer<float> input = testSignal (2, 512);
    // Measures the right channel (channel 1) afresh on each call, so each check sees the current
    // bypass state.
    auto rightLevel = [&] { return settledLevel (*plugin, input, 1); };
    EXPECT_LT (rightLevel(), 1e-4f);
    bypass->setValue (1.0f);
    EXPECT_NEAR (rightLevel(), input.getRMSLevel (1, 0, 512), 1e-6f); // passed through by the core
    // Setting the host's bypass moved the core's parameter 2 to 1, shown as "On".
    EXPECT_EQ (plugin->getParameters()[2]->getValue(), 1.0f);
    EXPECT_EQ (plugin->getParameters()[2]->getCurrentValueAsText(), "On");
    bypass->setValue (0.0f);
    EXPECT_LT (rightLevel(), 1e-4f);
}

TEST_F (Vst3Bundle, WithoutCoreHasNoParametersAndPassesAudioThrough)
{
    auto plugin = load (copyBundle (false));
    ASSERT_NE (plugin, nullptr);
    // Only the wrapper's bypass parameter.
    ASSERT_EQ (plugin->getParameters().size(), 1);
    // Without a core the single parameter is the wrapper's own bypass.
    EXPECT_EQ (plugin->getBypassParameter(), plugin->getParameters()[0]);
    plugin->prepareToPlay (44100.0, 256);
    const juce::AudioBuffer<float> input = testSignal (2, 256);
    juce::AudioBuffer<float> buffer (input);
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    // Without a core the buffer must come out identical to the input, sample for sample.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
}
