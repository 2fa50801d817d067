#include "render/Render.h"

#include "render/MidiFile.h"
#include "render/ProgramFile.h"
#include "render/RenderError.h"
#include "render/SoundFile.h"

#include "core/settings/SettingsNames.h"
#include "core/settings/SettingsStore.h"
#include "core/presets/LibraryKey.h"
#include "core/presets/LibraryLocation.h"
#include "sys/Paths.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace render
{
namespace
{
constexpr int kSlotPanPosition = 3;
constexpr int kSlotRestPosition = 8;
constexpr int32_t kKelvorId = vst2::fourCC ("KlVr");

/// The file of --preset: the argument itself, or the preset that a key
/// "Folder||Preset" or "Folder/Preset" names in the library the plug-in starts
/// with (BankFolderDir, else the user's factory library, which a system-wide
/// install's start brings into place first, as the plug-in's start does).
std::string presetArgumentPath (const std::string& argument)
{
    if (! kelvor::library::looksLikeLibraryKey (argument))
        return argument;
    const kelvor::SettingsStore settings;
    kelvor::library::provideUserLibrary();
    std::string bank = kelvor::library::startupBankFolder (
        settings.readText (kelvor::settings::kBankFolderDir, kelvor::settings::kBankFolderDirBufferSize));
    if (! bank.empty() && bank.back() != '/')
        bank.push_back ('/');
    const kelvor::library::KeyLookup found = kelvor::library::findLibraryPreset (bank, argument);
    if (found.path.empty())
        throw RenderError (found.error);
    return found.path;
}

std::string lower (std::string s)
{
    std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return s;
}

std::string trim (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t");
    if (first == std::string::npos)
        return {};
    return s.substr (first, s.find_last_not_of (" \t") - first + 1);
}

/// The loaded module, its host and the plug-in, set up from the options.
struct Session
{
    host::Module module;
    host::Host host;
    std::unique_ptr<host::Plugin> plugin;

    explicit Session (const Options& o) : module (o.plugin)
    {
        host.vendor = o.hostVendor;
        host.product = o.hostProduct;
        plugin = host.instantiate (module);
        if (! plugin)
            throw RenderError ("\"" + o.plugin + "\" created no effect");
        if (plugin->effect()->uniqueID != kKelvorId || plugin->effect()->numInputs != 2 || plugin->effect()->numOutputs != 2)
            throw RenderError ("\"" + o.plugin + "\" is not KELVOR");
    }
};
} // namespace

int findParameter (const host::Plugin& plugin, const std::string& name)
{
    const std::string wanted = trim (name);
    if (! wanted.empty() && std::all_of (wanted.begin(), wanted.end(), [] (unsigned char c) { return std::isdigit (c); }))
    {
        const long slot = wanted.size() <= 4 ? std::strtol (wanted.c_str(), nullptr, 10) : -1;
        if (slot < 0 || slot >= plugin.numParams())
            throw RenderError ("there is no parameter slot " + wanted + " (slots are 0 to "
                               + std::to_string (plugin.numParams() - 1) + ")");
        return (int) slot;
    }
    for (int i = 0; i < plugin.numParams(); ++i)
        if (! wanted.empty() && lower (plugin.parameterName (i)) == lower (wanted))
            return i;
    throw RenderError ("unknown parameter \"" + wanted + "\" (kelvor-render --list-parameters shows the names)");
}

void applySetting (host::Plugin& plugin, const std::string& setting)
{
    const auto eq = setting.rfind ('=');
    const std::string name = setting.substr (0, eq);
    const std::string text = trim (setting.substr (eq + 1));
    const int slot = findParameter (plugin, name);
    char* end = nullptr;
    const double v = std::strtod (text.c_str(), &end);
    if (text.empty() || *end != 0 || ! (v >= 0.0 && v <= 1.0))
        throw RenderError ("the value of \"" + trim (name) + "\" must be a number from 0 to 1, not \"" + text + "\"");
    plugin.setParameter (slot, (float) v);
}

std::string parameterList (const Options& options)
{
    Session s (options);
    std::string out;
    for (int i = 0; i < s.plugin->numParams(); ++i)
    {
        // Slots without a name carry no audio parameter, except the rest
        // position (slot 8), which is set by its number.
        const std::string name = s.plugin->parameterName (i);
        if (! name.empty() || i == kSlotRestPosition)
            out += std::to_string (i) + "\t" + (name.empty() ? "(no name: rest position, set it by slot number)" : name)
                   + "\t(" + s.plugin->parameterDisplay (i) + ")\n";
    }
    return out;
}

namespace
{
/// Samples the plug-in runs with the transport stopped before the file
/// starts: one 16-sample step of its control loop, so that the file's first
/// sample starts a step as well.
constexpr int kStoppedFrames = 16;

void runStopped (host::Plugin& fx, int block)
{
    std::vector<float> silence ((size_t) kStoppedFrames), outL ((size_t) kStoppedFrames), outR ((size_t) kStoppedFrames);
    float* ins[2] = { silence.data(), silence.data() };
    float* outs[2] = { outL.data(), outR.data() };
    for (int done = 0; done < kStoppedFrames;)
    {
        const int n = std::min (block, kStoppedFrames - done);
        fx.processReplacing (ins, outs, n);
        done += n;
    }
}
} // namespace

RenderResult renderFile (const Options& o, const std::function<void (double)>& progress)
{
    // Everything that can be refused is checked before the output is touched.
    SoundFileReader input (o.input);
    std::error_code ec;
    if (std::filesystem::exists (sys::pathFromUtf8 (o.output), ec) && std::filesystem::equivalent (sys::pathFromUtf8 (o.input), sys::pathFromUtf8 (o.output), ec))
        throw RenderError ("the output file must not be the input file \"" + o.input + "\"");
    if (SoundFileWriter::containerFor (o.output) == 0)
        throw RenderError ("cannot tell the output format from \"" + o.output + "\": name it .wav, .flac or .aiff");
    std::vector<TimedMidi> midi;
    if (! o.midi.empty())
        midi = readMidiFile (o.midi);
    ProgramFile preset;
    if (! o.preset.empty())
        preset = readProgramFile (presetArgumentPath (o.preset), kKelvorId);

    const int rate = input.sampleRate();
    Session s (o);
    host::Plugin& fx = *s.plugin;
    // As in a host: the plug-in is set up and runs with the transport
    // stopped, and the transport starts with the file's first sample. A
    // transport start is then seen as one, after the settings took effect
    // (a lazy sweep triggered by the host starts with the song).
    s.host.setTransport (o.tempo, rate, false);
    fx.start ((float) rate, o.block);

    for (size_t i = 0; i < preset.values.size() && (int) i < fx.numParams(); ++i)
        fx.setParameter ((int) i, preset.values[i]);
    for (const std::string& setting : o.sets)
        applySetting (fx, setting);
    // Selecting the program again applies every value at once, so the render
    // starts from the settings instead of gliding to them.
    fx.setProgram (0);
    runStopped (fx, o.block);
    s.host.setTransport (o.tempo, rate, o.playing);

    // The output is written under a temporary name and renamed when complete.
    const std::string partial = o.output + ".part";
    RenderResult result;
    result.sampleRate = rate;
    try
    {
        SoundFileWriter output (partial, o.output, rate, input.subtype());
        const int64_t inputFrames = input.frames();
        const int64_t total = inputFrames + (int64_t) std::llround (o.tailSeconds * rate);
        const int channels = input.channels();
        const auto block = (size_t) o.block;
        std::vector<float> interleavedIn (block * (size_t) channels), inL (block), inR (block), outL (block), outR (block),
            interleavedOut (block * 2);
        host::MidiEventList events;
        size_t nextEvent = 0;

        int64_t pos = 0;
        bool inputEnded = false;
        while (pos < total)
        {
            const int n = (int) std::min<int64_t> (o.block, total - pos);
            int64_t got = 0;
            if (! inputEnded)
            {
                got = input.read (interleavedIn.data(), n);
                inputEnded = got < n;
            }
            for (int i = 0; i < n; ++i)
            {
                const bool have = i < got;
                inL[(size_t) i] = have ? interleavedIn[(size_t) i * channels] : 0.0f;
                inR[(size_t) i] = have ? interleavedIn[(size_t) i * channels + (channels > 1 ? 1 : 0)] : 0.0f;
            }

            vst2::VstTimeInfo& time = s.host.timeInfo;
            time.samplePos = (double) pos;
            time.ppqPos = (double) pos / rate * o.tempo / 60.0;

            events.clear();
            while (nextEvent < midi.size() && std::llround (midi[nextEvent].seconds * rate) < pos + n)
            {
                const TimedMidi& e = midi[nextEvent++];
                const int64_t at = std::max<int64_t> (0, std::llround (e.seconds * rate) - pos);
                events.add ((int) at, e.status, e.data1, e.data2);
            }
            if (events.size() > 0)
                fx.processEvents (events.events());

            float* ins[2] = { inL.data(), inR.data() };
            float* outs[2] = { outL.data(), outR.data() };
            fx.processReplacing (ins, outs, n);

            PlotPoint point { pos, fx.getParameter (kSlotPanPosition), 0.0f, 0.0f, 0.0f };
            for (int i = 0; i < n; ++i)
            {
                const auto k = (size_t) i;
                point.input = std::max ({ point.input, std::fabs (inL[k]), std::fabs (inR[k]) });
                point.outLeft = std::max (point.outLeft, std::fabs (outL[k]));
                point.outRight = std::max (point.outRight, std::fabs (outR[k]));
                interleavedOut[2 * k] = outL[k];
                interleavedOut[2 * k + 1] = outR[k];
            }
            result.trace.push_back (point);
            output.write (interleavedOut.data(), n);
            pos += n;
            progress ((double) pos / (double) std::max<int64_t> (total, 1));
        }
        output.close();
        result.frames = pos;
        std::filesystem::rename (sys::pathFromUtf8 (partial), sys::pathFromUtf8 (o.output));
    }
    catch (...)
    {
        std::filesystem::remove (sys::pathFromUtf8 (partial), ec);
        throw;
    }
    return result;
}
} // namespace render
