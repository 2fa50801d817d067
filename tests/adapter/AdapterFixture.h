#pragma once
// Shared helpers of the adapter tests: adapters constructed for a given
// wrapper type, the built core and bundle, direct access to a loaded core's
// effect record, audio buffers, and (BlockBytes.h) building blocks by hand.

#include "BlockBytes.h"
#include "adapter/AdapterAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace adaptertest
{
using kelvor::adapter::AdapterAudioProcessor;
using Wrapper = juce::AudioProcessor::WrapperType;

juce::File coreFile();
juce::File missingCore();

/// An adapter as the given plug-in wrapper would create it, loading the core
/// from `candidates` (default: the built core).
std::unique_ptr<AdapterAudioProcessor> makeAdapter (Wrapper wrapper, std::vector<juce::File> candidates = { coreFile() },
                                                    std::optional<bool> hostIsProTools = false);

/// The loaded core's effect record (null without core).
vst2::AEffect* effectOf (AdapterAudioProcessor& adapter);

/// The core's bank chunk, asked through its dispatcher (empty when it gives none).
std::vector<uint8_t> bankChunkOf (AdapterAudioProcessor& adapter);

/// A 1056-byte core chunk: value k = (k % 7) / 7 except switch slots, which
/// get 0 or 1, and the name `name`.
std::vector<uint8_t> makeChunk (const std::string& name, float offset = 0.0f);

/// The values and the name of a core chunk.
std::vector<float> chunkValues (const std::vector<uint8_t>& chunk);
std::string chunkName (const std::vector<uint8_t>& chunk);

/// A stereo test signal (two different sines plus a little noise), `frames` long.
juce::AudioBuffer<float> testSignal (int channels, int frames, int seed = 1);

/// The RMS level of `channel` of `plugin`'s output once the gains have
/// settled: `input` (one block) processed eight times over, without MIDI.
float settledLevel (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input, int channel);

/// The one plug-in class of the VST3 bundle `bundle`, loaded as a VST3 host
/// loads it (JUCE's VST3 hosting) at 44.1 kHz with 512-sample blocks; null
/// with `error` set when the bundle does not hold exactly one class or it
/// cannot be created. `description` receives the class's description.
std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const std::filesystem::path& bundle, juce::PluginDescription& description,
                                                     juce::String& error);

/// The state block of the adapter.
std::vector<uint8_t> stateOf (AdapterAudioProcessor& adapter);
void restore (AdapterAudioProcessor& adapter, const std::vector<uint8_t>& block);
} // namespace adaptertest
