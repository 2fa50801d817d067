// kelvor-lv2-render: renders an audio file through an LV2 plug-in, loaded by
// its URI from LV2_PATH with lilv, in blocks of a fixed size; writes a stereo
// 32-bit float WAV. A test tool: the LV2 bundle's rendering through a host
// that is not JUCE is compared with kelvor-render's.
//
//   kelvor-lv2-render [--block N] [--set NAME=VALUE]... URI IN.wav OUT.wav
//
// NAME is an input control port's symbol ("enabled") or a parameter's label
// ("Volume"); parameters reach the plug-in as patch:Set messages with the
// first block.

#include "Lv2Host.h"

#include "render/SoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kUsage = "usage: kelvor-lv2-render [--block N] [--set NAME=VALUE]... URI IN.wav OUT.wav\n";

struct Arguments
{
    std::string uri, input, output;
    uint32_t block = 512;
    std::vector<std::pair<std::string, float>> sets;
};

Arguments parse (int argc, char** argv)
{
    Arguments a;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--block" && hasValue)
        {
            const int block = std::atoi (argv[++i]);
            if (block < 1 || block > 65536)
                throw lv2render::HostError ("--block needs a size from 1 to 65536, not \"" + std::string (argv[i]) + "\"");
            a.block = (uint32_t) block;
        }
        else if (arg == "--set" && hasValue)
        {
            const std::string s = argv[++i];
            const auto eq = s.rfind ('=');
            char* end = nullptr;
            const float value = eq == std::string::npos ? 0.0f : std::strtof (s.c_str() + eq + 1, &end);
            if (eq == std::string::npos || eq == 0 || end == s.c_str() + eq + 1 || *end != '\0')
                throw lv2render::HostError ("--set needs NAME=VALUE, not \"" + s + "\"");
            a.sets.emplace_back (s.substr (0, eq), value);
        }
        else if (arg.rfind ("--", 0) == 0)
            throw lv2render::HostError ("unknown option \"" + arg + "\"\n" + kUsage);
        else
            positional.push_back (arg);
    }
    if (positional.size() != 3)
        throw lv2render::HostError (kUsage);
    a.uri = positional[0];
    a.input = positional[1];
    a.output = positional[2];
    return a;
}

void renderFile (const Arguments& a)
{
    render::SoundFileReader input (a.input);
    lv2render::Lv2Plugin plugin (a.uri, input.sampleRate(), a.block);
    if (plugin.numAudioOutputs() != 2)
        throw lv2render::HostError ("the plug-in has " + std::to_string (plugin.numAudioOutputs()) + " audio outputs; this host writes stereo");
    for (const auto& [name, value] : a.sets)
        plugin.set (name, value);

    render::SoundFileWriter output (a.output, a.output, input.sampleRate(), SF_FORMAT_FLOAT);
    const auto channels = (size_t) input.channels(), block = (size_t) a.block;
    std::vector<float> interleavedIn (block * channels), interleavedOut (block * 2);
    // One buffer per input channel; a plug-in input beyond the file's
    // channels gets the file's last channel (a mono file feeds both sides).
    std::vector<std::vector<float>> ins (channels, std::vector<float> (block));
    std::vector<std::vector<float>> outs (2, std::vector<float> (block));
    std::vector<const float*> inPointers;
    for (size_t i = 0; i < plugin.numAudioInputs(); ++i)
        inPointers.push_back (ins[std::min (i, channels - 1)].data());
    const std::vector<float*> outPointers { outs[0].data(), outs[1].data() };

    for (int64_t got; (got = input.read (interleavedIn.data(), (int64_t) block)) > 0;)
    {
        const auto n = (size_t) got;
        for (size_t i = 0; i < n; ++i)
            for (size_t ch = 0; ch < channels; ++ch)
                ins[ch][i] = interleavedIn[i * channels + ch];
        plugin.run (inPointers, outPointers, (uint32_t) n);
        for (size_t i = 0; i < n; ++i)
        {
            interleavedOut[2 * i] = outs[0][i];
            interleavedOut[2 * i + 1] = outs[1][i];
        }
        output.write (interleavedOut.data(), got);
    }
    output.close();
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        renderFile (parse (argc, argv));
        return 0;
    }
    catch (const std::exception& e) // HostError and render::RenderError
    {
        std::fprintf (stderr, "kelvor-lv2-render: %s\n", e.what());
        return 1;
    }
}
