/*
 * Test helpers that build adapters for a chosen plug-in wrapper, read and write the core's
 * 1056-byte chunk layout, make deterministic test audio, load a VST3 bundle through JUCE's
 * hosting, and move the adapter's state in and out as plain byte vectors. The chunk helpers share
 * one layout: 256 little-endian floats in bytes 0 to 1023, then a name field from byte 1024.
 * makeChunk writes this layout, and chunkValues and chunkName read it back. bankChunkOf yields the
 * same layout from a running core, so it can be compared with a built chunk.
 */
#include "AdapterFixture.h"

#include "adapter/HostedCoreState.h"
#include "sys/Paths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>

namespace adaptertest
{
juce::File coreFile() { return juce::File (KELVOR_SO_PATH); }

juce::File missingCore() { return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-folder/KELVOR.so"); }

std::unique_ptr<AdapterAudioProcessor> makeAdapter (Wrapper wrapper, std::vector<juce::File> candidates,
                                                    std::optional<bool> hostIsProTools)
{
    AdapterAudioProcessor::Options options;
    options.coreCandidates = std::move (candidates);
    options.hostIsProTools = hostIsProTools;
    // JUCE reads the pending wrapper type in the AudioProcessor constructor, so it must be set
    // right before make_unique and reset afterwards; otherwise processors created later in the
    // same test would inherit this wrapper type.
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto adapter = std::make_unique<AdapterAudioProcessor> (std::move (options));
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return adapter;
}

vst2::AEffect* effectOf (AdapterAudioProcessor& adapter)
{
    auto* core = adapter.coreInstance();
    return core != nullptr ? kelvor::adapter::effectRecordOf (*core) : nullptr;
}

std::vector<uint8_t> bankChunkOf (AdapterAudioProcessor& adapter)
{
    vst2::AEffect* fx = effectOf (adapter);
    if (fx == nullptr)
        return {};
    void* data = nullptr;
    // Index 0 asks for the whole bank rather than one program; the returned size is the byte
    // count, and the bytes are copied out of the buffer the core points to.
    const auto n = fx->dispatcher (fx, vst2::effGetChunk, 0, 0, &data, 0.0f);
    if (data == nullptr || n <= 0)
        return {};
    const auto* p = static_cast<const uint8_t*> (data);
    return std::vector<uint8_t> (p, p + n);
}

std::vector<uint8_t> makeChunk (const std::string& name, float offset)
{
    // Switch slots of the core snap to 0 or 1; give them exact values so that
    // a restored chunk compares equal.
    static const int switches[] = { 2, 9, 10, 11, 14, 17 };
    // Layout: 256 floats of 4 bytes (1024 bytes), then a name field up to byte 1056.
    std::vector<uint8_t> chunk (1056, 0);
    for (int k = 0; k < 256; ++k)
    {
        // Example: k = 8 and offset 0.5 give 1/7 + 0.5 ≈ 0.643, and fmod wraps any sum of 1 or
        // more back into [0, 1).
        float v = std::fmod ((float) (k % 7) / 7.0f + offset, 1.0f);
        for (int s : switches)
            if (k == s)
                v = (k + (offset > 0.0f ? 1 : 0)) % 2 == 0 ? 0.0f : 1.0f;
        const uint32_t bits = std::bit_cast<uint32_t> (v);
        for (int b = 0; b < 4; ++b)
            chunk[(size_t) (4 * k + b)] = (uint8_t) (bits >> (8 * b));
    }
    // At most 31 bytes are copied, so the field always keeps a trailing zero from the initial
    // fill.
    std::memcpy (chunk.data() + 1024, name.data(), std::min<size_t> (name.size(), 31));
    return chunk;
}

std::vector<float> chunkValues (const std::vector<uint8_t>& chunk)
{
    std::vector<float> values;
    // A short chunk yields only the complete floats it holds, and an empty one yields an empty
    // vector.
    for (size_t k = 0; k < 256 && 4 * k + 4 <= chunk.size(); ++k)
    {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= (uint32_t) chunk[4 * k + (size_t) b] << (8 * b);
        values.push_back (std::bit_cast<float> (bits));
    }
    return values;
}

std::string chunkName (const std::vector<uint8_t>& chunk)
{
    if (chunk.size() < 1056)
        return {};
    const char* p = reinterpret_cast<const char*> (chunk.data() + 1024);
    // strnlen caps the scan at 32 bytes, so an unterminated name still ends inside the 1056 bytes
    // checked above.
    return std::string (p, strnlen (p, 32));
}

juce::AudioBuffer<float> testSignal (int channels, int frames, int seed)
{
    juce::AudioBuffer<float> b (channels, frames);
    // A fixed seed gives identical buffers across runs, so the outputs can be compared bit for
    // bit.
    std::mt19937 rng ((unsigned) seed);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            b.setSample (ch, i, 0.4f * std::sin (0.01f * (float) (i + 1) * (float) (ch + 1)) + noise (rng));
    return b;
}

float settledLevel (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input, int channel)
{
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    for (int round = 0; round < 8; ++round) // past the gains' smoothing
    {
        buffer.makeCopyOf (input);
        plugin.processBlock (buffer, midi);
    }
    // Only the eighth pass's output is measured.
    return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const std::filesystem::path& bundle, juce::PluginDescription& description,
                                                     juce::String& error)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    // JUCE 7.0.5's VST3 hosting on Windows takes the module file, not the
    // bundle folder: the module of the bundle, as Windows hosts find it.
    std::filesystem::path module = bundle;
#ifdef _WIN32
    if (std::filesystem::is_directory (bundle))
        module = bundle / "Contents" / "x86_64-win" / bundle.filename();
#endif
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat vst3;
    vst3.findAllTypesForFile (found, juce::String::fromUTF8 (sys::utf8FromPath (module).c_str()));
    // Zero classes or several classes are both rejected, so description always names a single
    // class.
    if (found.size() != 1)
    {
        error = "the bundle holds " + juce::String (found.size()) + " plug-in classes, not one";
        return nullptr;
    }
    description = *found[0];
    return formats.createPluginInstance (description, 44100.0, 512, error);
}

std::vector<uint8_t> stateOf (AdapterAudioProcessor& adapter)
{
    juce::MemoryBlock block;
    adapter.getStateInformation (block);
    const auto* p = static_cast<const uint8_t*> (block.getData());
    return std::vector<uint8_t> (p, p + block.getSize());
}

void restore (AdapterAudioProcessor& adapter, const std::vector<uint8_t>& block)
{
    // An exact-size copy, as a host would hand it over.
    juce::MemoryBlock copy (block.data(), block.size());
    // The size is narrowed to int, as setStateInformation takes it.
    adapter.setStateInformation (copy.getData(), (int) copy.getSize());
}
} // namespace adaptertest
