// Audio and MIDI through the adapter: the same output as the core hosted
// directly through its entry point, a mono main input feeding both core
// inputs, MIDI reaching the core, and audio passing through without a core.

#include "AdapterFixture.h"
#include "DirectCore.h"

#include <gtest/gtest.h>

using namespace adaptertest;
using juce::AudioProcessor;

namespace
{
void expectEqualAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
}
} // namespace

TEST (AdapterAudio, OutputEqualsTheCoreHostedDirectly)
{
    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (adapter->hasCore());
    adapter->prepareToPlay (kRate, kBlock);
    DirectCore direct (KELVOR_SO_PATH);
    for (const auto& s : kSettings)
    {
        adapter->setParameter (s.index, s.value);
        direct.plugin->setParameter (s.index, s.value);
    }

    const juce::AudioBuffer<float> input = testSignal (2, kBlock * kBlocks);
    juce::AudioBuffer<float> viaAdapter (input);
    processThrough (*adapter, viaAdapter);
    const juce::AudioBuffer<float> expected = direct.process (input);

    EXPECT_GT (energy (expected, 0, 0, expected.getNumSamples()), 1.0);
    expectEqualAudio (viaAdapter, expected, 2);
}

TEST (AdapterAudio, MonoMainInputFeedsBothCoreInputs)
{
    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (adapter->hasCore());
    AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (adapter->setBusesLayout (layout));
    adapter->prepareToPlay (kRate, kBlock);
    EXPECT_TRUE (adapter->isMainInputMono());

    DirectCore direct (KELVOR_SO_PATH);
    for (const auto& s : kSettings)
    {
        adapter->setParameter (s.index, s.value);
        direct.plugin->setParameter (s.index, s.value);
    }

    // The host's buffer: channel 0 is the mono input; channel 1 is an output
    // channel only and holds whatever the host left there.
    const juce::AudioBuffer<float> mono = testSignal (1, kBlock * kBlocks);
    juce::AudioBuffer<float> hostBuffer (2, mono.getNumSamples());
    hostBuffer.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    for (int i = 0; i < hostBuffer.getNumSamples(); ++i)
        hostBuffer.setSample (1, i, 0.9f);
    processThrough (*adapter, hostBuffer);

    juce::AudioBuffer<float> bothInputs (2, mono.getNumSamples());
    bothInputs.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    bothInputs.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
    expectEqualAudio (hostBuffer, direct.process (bothInputs), 2);
}

TEST (AdapterAudio, MidiNoteStartsTheLazyModulatorThroughTheAdapter)
{
    // Lazy mode "L > R", trigger "Note", fast free-running speed: without a note
    // the pan stays at the left limit; a note on starts the sweep to the right.
    // The note comes in the third block: switching lazy mode on parks the
    // modulator at the next 16-sample mark.
    const auto run = [] (bool withNote) {
        auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
        adapter->prepareToPlay (kRate, kBlock);
        adapter->setParameter (3, 0.5f);
        adapter->setParameter (14, 0.0f);                  // tempo sync off
        adapter->setParameter (12, 1.0f);                  // fastest speed
        adapter->setParameter (15, 0.1f / 11.99f);         // mode 0, "L > R"
        adapter->setParameter (16, (2.0f + 0.1f) / 99.99f); // trigger "Note"
        adapter->setParameter (9, 1.0f);                   // lazy mode on
        juce::AudioBuffer<float> signal (2, kBlock * 16);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (signal.getWritePointer (ch), 0.5f, signal.getNumSamples());
        juce::MidiBuffer midi;
        if (withNote)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processThrough (*adapter, signal, midi, 2);
        return signal;
    };

    const juce::AudioBuffer<float> still = run (false);
    const juce::AudioBuffer<float> moving = run (true);
    const int n = still.getNumSamples();
    EXPECT_LT (energy (still, 1, n / 2, n), 1e-6) << "the pan left its start position without a note";
    EXPECT_GT (energy (moving, 1, n / 2, n), 1.0) << "the note did not start the modulator";
}

TEST (AdapterBuses, MonoOrStereoInAndStereoOutOnly)
{
    // The core has two inputs and two outputs; a mono input feeds both.
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },      { Set::mono(), Set::stereo(), true },
        { Set::mono(), Set::mono(), false },         { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false }, { Set::stereo(), Set::create7point1(), false },
        { Set::disabled(), Set::stereo(), false },   { Set::stereo(), Set::quadraphonic(), false },
    };
    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
    for (const Case& c : cases)
    {
        AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (adapter->checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    EXPECT_FALSE (adapter->canAddBus (true));
    EXPECT_FALSE (adapter->canAddBus (false));
}

TEST (AdapterWithoutCore, AudioPassesThrough)
{
    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3, { missingCore() });
    ASSERT_FALSE (adapter->hasCore());
    adapter->prepareToPlay (kRate, kBlock);
    const juce::AudioBuffer<float> input = testSignal (2, kBlock * 2);
    juce::AudioBuffer<float> buffer (input);
    processThrough (*adapter, buffer);
    expectEqualAudio (buffer, input, 2);

    // A mono input reaches both outputs.
    AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (adapter->setBusesLayout (layout));
    adapter->prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> monoBuffer (input);
    processThrough (*adapter, monoBuffer);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        ASSERT_EQ (monoBuffer.getSample (0, i), input.getSample (0, i));
        ASSERT_EQ (monoBuffer.getSample (1, i), input.getSample (0, i));
    }
}
