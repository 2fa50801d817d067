#pragma once
// The core loaded through its own entry point by our small VST 2.4 host
// (separate input and output buffers, no JUCE), presenting the host identity
// the adapter presents: the reference the adapter's and the VST3 bundle's
// output is compared with, bit for bit.

#include "host/Host.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace adaptertest
{
inline constexpr double kRate = 44100.0;
inline constexpr int kBlock = 512;
inline constexpr int kBlocks = 32; // the Doppler delay is silent for its first ~5000 samples

struct Setting
{
    int index;
    float value;
};

// Pan, limits, volume, quantization and the Doppler stage all in use.
inline constexpr Setting kSettings[] = { { 1, 0.6f }, { 3, 0.3f }, { 4, 0.1f }, { 5, 0.9f },
                                         { 6, 0.2f }, { 17, 1.0f }, { 18, 0.7f }, { 19, 0.4f } };

struct DirectCore
{
    host::Module module;
    host::Host host;
    std::unique_ptr<host::Plugin> plugin;

    explicit DirectCore (const std::string& corePath);

    /// Processes `input` (two channels) in blocks of kBlock; returns the output.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input);
};

/// Processes `signal` through `processor` in place, in blocks of kBlock;
/// `midi` goes with block number `midiBlock`.
void processThrough (juce::AudioProcessor& processor, juce::AudioBuffer<float>& signal, const juce::MidiBuffer& midi = {},
                     int midiBlock = 0);

/// The sum of squares of `b`'s channel `ch` from `from` to `to`.
double energy (const juce::AudioBuffer<float>& b, int ch, int from, int to);
} // namespace adaptertest
