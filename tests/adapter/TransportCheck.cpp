/*
 * Runs a hosted plug-in and a directly hosted core side by side for 64 blocks of 256 samples at
 * 44.1 kHz, with the same parameters, a constant 0.5 input and a 120 BPM transport that is stopped
 * for 21 blocks and then plays. The plug-in learns the transport through TestPlayHead and the core
 * through host::Host's timeInfo and setTransport, both set before each block. The result holds the
 * first sample where the outputs differ and how far the core's left output moved once playing.
 */
#include "TransportCheck.h"

#include "host/Host.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace adaptertest
{
namespace
{
/// A host's play head: 120 BPM, 4/4, at sample `position`, playing or not.
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::int64 position = 0;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (position);
        info.setTimeInSeconds ((double) position / 44100.0);
        // At 120 BPM a quarter note is 0.5 s, 22050 samples: block 21 starts at 5376 samples,
        // about 0.244 quarter notes.
        info.setPpqPosition ((double) position / 22050.0);
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (playing);
        return info;
    }
};
} // namespace

TransportCheck checkTransportStart (juce::AudioPluginInstance& plugin, std::vector<juce::AudioProcessorParameter*> coreParameters)
{
    // Taken by value, so filling it with the plug-in's own order leaves the caller's vector alone.
    if (coreParameters.empty())
        coreParameters.assign (plugin.getParameters().begin(), plugin.getParameters().end());
    constexpr int kBlock = 256, kBlocks = 64, kStartBlock = 21;
    const std::pair<int, float> preset[] = { { 9, 1.0f }, { 15, (11.0f + 0.1f) / 11.99f }, { 16, (1.0f + 0.1f) / 99.99f }, { 12, 0.75f } };

    TransportCheck result;
    result.transportStart = kStartBlock * kBlock;
    TestPlayHead playHead;
    plugin.setPlayHead (&playHead);
    // coreParameters is in the core's order, so each index names the same parameter on both sides.
    for (auto [index, value] : preset)
        coreParameters[(size_t) index]->setValue (value);
    plugin.prepareToPlay (44100.0, kBlock);

    host::Module module (KELVOR_SO_PATH);
    host::Host direct;
    direct.vendor = "TOLV";
    direct.product = "QX-Merido";
    direct.setTransport (120.0, 44100.0, false);
    auto core = direct.instantiate (module);
    // A core that fails to load reports a difference at sample 0, so a caller expecting -1 fails.
    if (core == nullptr)
    {
        result.firstDifference = 0;
        return result;
    }
    core->start (44100.0f, kBlock);
    for (auto [index, value] : preset)
        core->setParameter (index, value);

    juce::AudioBuffer<float> wrapped (2, kBlock);
    std::vector<float> inL (kBlock, 0.5f), inR (kBlock, 0.5f), outL (kBlock), outR (kBlock);
    juce::MidiBuffer midi;
    float leftBeforeStart = 0.0f;
    for (int b = 0; b < kBlocks && result.firstDifference < 0; ++b)
    {
        const bool playing = b >= kStartBlock;
        playHead.position = (juce::int64) b * kBlock;
        playHead.playing = playing;
        direct.timeInfo.samplePos = (double) b * kBlock;
        direct.setTransport (120.0, 44100.0, playing);

        // processBlock works in place, so the input is refilled before each block.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (wrapped.getWritePointer (ch), 0.5f, kBlock);
        plugin.processBlock (wrapped, midi);
        float* ins[2] = { inL.data(), inR.data() };
        float* outs[2] = { outL.data(), outR.data() };
        core->processReplacing (ins, outs, kBlock);

        for (int i = 0; i < kBlock && result.firstDifference < 0; ++i)
            if (wrapped.getSample (0, i) != outL[(size_t) i] || wrapped.getSample (1, i) != outR[(size_t) i])
                result.firstDifference = b * kBlock + i;
        // "R > L Saw" parks at the right: the left channel is silent until
        // the sweep starts.
        if (b == kStartBlock - 1)
            leftBeforeStart = outL.back();
        if (b >= kStartBlock)
            for (float x : outL)
                result.largestMove = std::max (result.largestMove, std::abs (x - leftBeforeStart));
    }
    // The play head is a local, so the plug-in must not keep its address past the return.
    plugin.setPlayHead (nullptr);
    return result;
}
} // namespace adaptertest
