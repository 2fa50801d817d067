// The built KELVOR.lv2 as LV2 hosts see it, in the test's own home folder
// (~/.lv2/KELVOR.lv2): installed by the install step and listed by lilv's
// tools (lv2ls, lv2info); rendering a file exactly as kelvor-render does,
// through kelvor-lv2-render (a small host on lilv's C API, not JUCE) and
// through JUCE's LV2 hosting; and, through JUCE's LV2 hosting, the core's
// parameters and defaults, the LV2 state round trip, the bypasses, the host's
// transport and the core found in the install folder. The lilv tools come
// from Debian's lilv-utils, kelvor-lv2-render is built on liblilv-dev
// (scripts/deps.sh installs both); where they are missing, their test is
// skipped and says so.

#include "AdapterFixture.h"
#include "TransportCheck.h"

#include "core/model/ParameterTable.h"
#include "core/model/TextCodec.h"
#include "sys/Paths.h"
#include "sys/Process.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace adaptertest;
namespace fs = std::filesystem;

namespace
{
constexpr const char* kUri = "https://www.tolvane.com/plugins/KELVOR";
/// The renderings compared with kelvor-render's: half a second at 44.1 kHz in 512-frame blocks.
constexpr int kFrames = 22050, kBlock = 512;
constexpr double kRate = 44100.0;

std::string fileText (const fs::path& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A lilv tool's full path; empty when lilv-utils is not installed.
std::string lilvTool (const char* name) { return sys::findProgram (name); }

#define REQUIRE_LILV_TOOL(variable, name)                                                                                 \
    const std::string variable = lilvTool (name);                                                                         \
    if (variable.empty())                                                                                                 \
    GTEST_SKIP() << name << " is not installed: Debian's lilv-utils brings it (scripts/deps.sh installs it)"

/// Writes `buffer` as a 32-bit float WAV file.
void writeWav (const fs::path& path, const juce::AudioBuffer<float>& buffer, double rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (juce::File (path.string())), rate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

juce::AudioBuffer<float> readWav (const fs::path& path)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (juce::File (path.string())), true));
    juce::AudioBuffer<float> buffer;
    if (reader == nullptr)
        return buffer;
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    return buffer;
}

/// The base64 text of the adapter's state inside an LV2 state as JUCE's LV2
/// hosting saves it (Turtle), and its place there.
struct StateString
{
    size_t begin = std::string::npos, end = std::string::npos;
    std::string base64;
};

StateString findStateString (const std::string& turtle)
{
    StateString s;
    const size_t key = turtle.find (std::string (kUri) + ":StateString>");
    if (key == std::string::npos)
        return s;
    s.begin = turtle.find ('"', key);
    s.end = s.begin == std::string::npos ? s.begin : turtle.find ('"', s.begin + 1);
    if (s.end != std::string::npos)
        s.base64 = turtle.substr (s.begin + 1, s.end - s.begin - 1);
    return s;
}

std::vector<uint8_t> fromBase64 (const std::string& text)
{
    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return std::vector<uint8_t> (bytes, bytes + block.getSize());
}

/// The plug-in's parameters in the core's order: an LV2 host lists them in
/// an order of its own (JUCE's by name); found by the names the adapter
/// gives them under LV2, which are unique.
std::vector<juce::AudioProcessorParameter*> inCoreOrder (juce::AudioPluginInstance& plugin)
{
    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (auto* p : plugin.getParameters())
        byName[p->getName (1024)] = p;
    std::vector<juce::AudioProcessorParameter*> ordered;
    auto adapter = makeAdapter (juce::AudioProcessor::wrapperType_LV2);
    for (auto* p : adapter->getParameters())
    {
        const auto found = byName.find (p->getName (1024));
        ordered.push_back (found != byName.end() ? found->second : nullptr);
    }
    return ordered;
}

class Lv2Bundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // lilv's tools look only in the test's folder.
        setenv ("LV2_PATH", userLv2Folder().c_str(), 1);
    }

    /// ~/.lv2 of the test's home folder.
    static fs::path userLv2Folder() { return sys::homeDir() / ".lv2"; }

    /// The built bundle (with its copy of the core in Resources).
    static fs::path builtBundle() { return fs::path (KELVOR_LV2_MODULE_PATH).parent_path(); }

    /// Copies the built bundle to ~/.lv2/KELVOR.lv2, as a user's install has it.
    static fs::path installCopy()
    {
        const fs::path bundle = userLv2Folder() / "KELVOR.lv2";
        fs::create_directories (userLv2Folder());
        fs::copy (builtBundle(), bundle, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return bundle;
    }

    /// KELVOR through JUCE's LV2 hosting (which searches ~/.lv2 when it is
    /// first used), at 44.1 kHz.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        if (formats.getNumFormats() == 0)
            formats.addFormat (new juce::LV2PluginFormat());
        juce::OwnedArray<juce::PluginDescription> found;
        formats.getFormat (0)->findAllTypesForFile (found, kUri);
        EXPECT_EQ (found.size(), 1) << "KELVOR is not among the LV2 plug-ins of " << userLv2Folder();
        if (found.size() != 1)
            return nullptr;
        description = *found[0];
        juce::String error;
        auto instance = formats.createPluginInstance (description, 44100.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};
} // namespace

TEST_F (Lv2Bundle, TheInstallStepPutsTheBundleWhereLilvListsItWithItsPorts)
{
    REQUIRE_LILV_TOOL (lv2ls, "lv2ls");
    REQUIRE_LILV_TOOL (lv2info, "lv2info");
    const sys::ProgramResult install =
        sys::runProgram ({ sys::findProgram ("bash"), KELVOR_SOURCE_DIR "/scripts/install.sh", KELVOR_BUILD_DIR });
    ASSERT_EQ (install.exitCode, 0) << install.output;
    const fs::path bundle = userLv2Folder() / "KELVOR.lv2";
    EXPECT_NE (install.output.find ("Installed " + bundle.string()), std::string::npos) << install.output;
    for (const char* file : { "manifest.ttl", "dsp.ttl", "ui.ttl", "libKELVOR.so", "Resources/KELVOR.so" })
        EXPECT_TRUE (fs::is_regular_file (bundle / file)) << file;
    // The core in Resources is the built core.
    EXPECT_EQ (fileText (bundle / "Resources" / "KELVOR.so"), fileText (KELVOR_SO_PATH));

    const sys::ProgramResult listed = sys::runProgram ({ lv2ls });
    ASSERT_EQ (listed.exitCode, 0);
    EXPECT_EQ (listed.output, std::string (kUri) + "\n");

    const sys::ProgramResult info = sys::runProgram ({ lv2info, kUri });
    ASSERT_EQ (info.exitCode, 0) << info.output;
    for (const char* text : { "Name:              KELVOR", "Author:            Tolvane", "Audio In 1", "Audio In 2", "Audio Out 1",
                              "Audio Out 2", "Symbol:      in", "Symbol:      enabled", "Symbol:      latency",
                              "http://lv2plug.in/ns/ext/state#interface", "X11UI" })
        EXPECT_NE (info.output.find (text), std::string::npos) << "lv2info does not show \"" << text << "\":\n" << info.output;
    EXPECT_EQ (info.output.find ("Audio In 3"), std::string::npos);
    // MIDI comes in on the event port "in"; the core's real parameters (its
    // eighteen named ones) are described with it, and listed as writable and
    // readable; the unnamed slots are not parameters for an LV2 host.
    const std::string dsp = fileText (bundle / "dsp.ttl");
    EXPECT_NE (dsp.find ("midi:MidiEvent"), std::string::npos);
    const auto count = [] (const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find (what); at != std::string::npos; at = text.find (what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ (count (dsp, "a lv2:Parameter"), 18u);
    EXPECT_EQ (dsp.find ("internal_"), std::string::npos);
    for (const char* list : { "\tpatch:writable\n\t\tplug:Volume ,\n", "\tpatch:readable\n\t\tplug:Volume ,\n" })
        EXPECT_NE (dsp.find (list), std::string::npos) << list;
    EXPECT_NE (dsp.find ("\t\tplug:Doppler_20Volume_20Amount ;\n"), std::string::npos);
    EXPECT_NE (dsp.find ("lv2:default 0.75"), std::string::npos) << "Volume's default is the core's";
    // No host preset: the core's presets are its library's.
    const std::string manifest = fileText (bundle / "manifest.ttl");
    EXPECT_EQ (manifest.find ("pset:Preset ;"), std::string::npos);
    EXPECT_EQ (manifest.find ("Unknown Preset"), std::string::npos);
    EXPECT_EQ (info.output.find ("Unknown Preset"), std::string::npos) << info.output;
}

namespace
{
/// The folder of a test's sound files, holding in.wav: the test signal,
/// stereo, as 32-bit float (so that every rendering of it is written as float).
fs::path renderFolder (const juce::AudioBuffer<float>& input)
{
    const fs::path dir = sys::homeDir() / "render";
    fs::create_directories (dir);
    writeWav (dir / "in.wav", input, kRate);
    return dir;
}

/// kelvor-render's rendering of `dir`/in.wav through the built core with the
/// transport stopped, in blocks of kBlock frames, after `settings`
/// ("NAME=VALUE"); empty when it failed.
juce::AudioBuffer<float> renderThroughCore (const fs::path& dir, const std::vector<std::string>& settings)
{
    std::vector<std::string> command { KELVOR_RENDER_PATH, "--quiet", "--stopped", "--block", std::to_string (kBlock), "--plugin", KELVOR_SO_PATH };
    for (const std::string& setting : settings)
        command.insert (command.end(), { "--set", setting });
    command.insert (command.end(), { (dir / "in.wav").string(), (dir / "core.wav").string() });
    const sys::ProgramResult result = sys::runProgram (command);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return result.exitCode == 0 ? readWav (dir / "core.wav") : juce::AudioBuffer<float>();
}

/// The first frame at which two renderings differ (-1: none) and the largest
/// difference between them.
struct Difference
{
    int firstFrame = -1;
    float largest = 0.0f;
};

Difference compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference d;
    for (int i = 0; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
        for (int ch = 0; ch < std::min (a.getNumChannels(), b.getNumChannels()); ++ch)
            if (a.getSample (ch, i) != b.getSample (ch, i))
            {
                d.firstFrame = d.firstFrame < 0 ? i : d.firstFrame;
                d.largest = std::max (d.largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
            }
    return d;
}
} // namespace

TEST_F (Lv2Bundle, RendersAFileThroughALilvHostAsKelvorRenderDoes)
{
    // A file rendered through the installed bundle by kelvor-lv2-render, a
    // host on lilv's C API in 512-frame blocks with the transport stopped,
    // equals kelvor-render's rendering of it through the core with the same
    // settings, bit for bit. Parameters reach the plug-in as patch:Set
    // messages with the first block, the host's bypass on the "enabled" port.
    //
    // lilv's own lv2apply cannot be the host: it refuses every plug-in with
    // an event (atom) port it must connect ("Port 4 has unsupported type"),
    // and JUCE's LV2 wrapper always has two.
    //
    // The settings are ones the core applies at once: a value it glides to
    // (the pan position) starts at its old value when it comes with the
    // first block, whereas kelvor-render applies its settings before it.
    const std::string lv2Render = KELVOR_LV2_RENDER_PATH;
    if (lv2Render.empty())
        GTEST_SKIP() << "kelvor-lv2-render was not built: lilv's headers (Debian's liblilv-dev, which scripts/deps.sh "
                        "installs) were missing when the build was configured";
    installCopy();
    const juce::AudioBuffer<float> input = testSignal (2, kFrames);
    const fs::path dir = renderFolder (input);

    struct Case
    {
        std::vector<std::string> parameters; // "NAME=VALUE", for both renderers
        bool hostBypass;                     // the "enabled" port at 0: the input passes through
    };
    const Case cases[] = {
        { {}, false },               // start-up settings
        { { "Volume=0.3" }, false }, // a parameter, sent as patch:Set
        { { "Volume=0.3" }, true },
    };
    for (const Case& c : cases)
    {
        std::string named = c.hostBypass ? " enabled=0" : "";
        std::vector<std::string> command { lv2Render, "--block", std::to_string (kBlock) };
        if (c.hostBypass)
            command.insert (command.end(), { "--set", "enabled=0" });
        for (const std::string& setting : c.parameters)
        {
            command.insert (command.end(), { "--set", setting });
            named += " " + setting;
        }
        SCOPED_TRACE ("settings:" + named);
        command.insert (command.end(), { kUri, (dir / "in.wav").string(), (dir / "lv2.wav").string() });
        fs::remove (dir / "lv2.wav");
        const sys::ProgramResult result = sys::runProgram (command);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const juce::AudioBuffer<float> viaLilv = readWav (dir / "lv2.wav");
        ASSERT_EQ (viaLilv.getNumChannels(), 2);
        ASSERT_EQ (viaLilv.getNumSamples(), kFrames);

        const juce::AudioBuffer<float> expected = c.hostBypass ? input : renderThroughCore (dir, c.parameters);
        ASSERT_EQ (expected.getNumSamples(), kFrames);
        const Difference d = compare (viaLilv, expected);
        EXPECT_EQ (d.firstFrame, -1) << "the renderings part at frame " << d.firstFrame << ", by up to " << d.largest;
        EXPECT_GT (viaLilv.getMagnitude (0, kFrames), 0.01f);
        // A setting that changes the sound does so: the core did the work.
        if (! c.hostBypass && ! c.parameters.empty())
        {
            EXPECT_NE (compare (viaLilv, input).firstFrame, -1);
        }
    }
}

TEST_F (Lv2Bundle, RendersAFileThroughJucesLv2HostingAsKelvorRenderDoes)
{
    // A file rendered through the LV2 plug-in by JUCE's LV2 hosting in a
    // host's blocks, with the transport stopped, equals kelvor-render's
    // rendering of it through the core with the same settings ("Volume", set
    // by the host, changes the sound; the start-up settings alone pass the
    // input through unchanged).
    installCopy();
    const juce::AudioBuffer<float> input = testSignal (2, kFrames);
    const juce::AudioBuffer<float> core = renderThroughCore (renderFolder (input), { "Volume=0.3" });
    ASSERT_EQ (core.getNumChannels(), 2);
    ASSERT_EQ (core.getNumSamples(), kFrames);
    ASSERT_NE (compare (core, input).firstFrame, -1);

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    inCoreOrder (*plugin)[1]->setValue (0.3f); // "Volume"
    plugin->prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    int firstDifference = -1;
    float level = 0.0f;
    for (int done = 0; done < kFrames && firstDifference < 0; done += kBlock)
    {
        const int n = std::min (kBlock, kFrames - done);
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, done, n);
        plugin->processBlock (block, midi);
        for (int i = 0; i < n && firstDifference < 0; ++i)
            for (int ch = 0; ch < 2; ++ch)
                if (block.getSample (ch, i) != core.getSample (ch, done + i))
                    firstDifference = done + i;
        level = std::max (level, block.getMagnitude (0, n) + block.getMagnitude (1, n));
    }
    EXPECT_EQ (firstDifference, -1) << "the renderings part at sample " << firstDifference;
    EXPECT_GT (level, 0.01f);
}

TEST_F (Lv2Bundle, ParametersHaveTheCoresNamesDefaultsAndTexts)
{
    installCopy();
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (description.name, "KELVOR");
    EXPECT_EQ (description.manufacturerName, "Tolvane");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    // The core's eighteen real parameters and the host's bypass (LV2's
    // "enabled"); the unnamed slots are not offered.
    ASSERT_EQ (plugin->getParameters().size(), 19);
    const auto parameters = inCoreOrder (*plugin);
    ASSERT_EQ (parameters.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (parameters[(size_t) i] != nullptr, i >= 1 && i <= 19 && i != 8) << "the core's parameter " << i;
    EXPECT_EQ (parameters[1]->getName (100), "Volume");
    EXPECT_EQ (parameters[2]->getName (100), "Bypass On");
    EXPECT_EQ (parameters[19]->getName (100), "Doppler Volume Amount");
    for (int i = 0; i < 256; ++i)
    {
        if (parameters[(size_t) i] == nullptr)
            continue;
        EXPECT_NEAR (parameters[(size_t) i]->getDefaultValue(), kelvor::descriptorOf (i).defaultValue, 1e-6f) << i;
        EXPECT_NEAR (parameters[(size_t) i]->getValue(), parameters[(size_t) i]->getDefaultValue(), 1e-6f) << i;
    }
    // "Bypass On" is a switch with the core's texts.
    EXPECT_TRUE (parameters[2]->isDiscrete());
    EXPECT_EQ (parameters[2]->getText (1.0f, 100), "On");
    EXPECT_EQ (parameters[2]->getText (0.0f, 100), "Off");
}

TEST_F (Lv2Bundle, StateRoundTripsThroughLv2StateInTheVst3Layout)
{
    installCopy();

    // What to restore: a state block as the adapter writes it, for a core
    // program with non-default values, a preset name and a folder.
    auto adapter = makeAdapter (juce::AudioProcessor::wrapperType_LV2);
    ASSERT_TRUE (adapter->hasCore());
    std::vector<uint8_t> chunk = makeChunk ("Wide Sweep");
    std::vector<float> values = chunkValues (chunk);
    kelvor::encodeText ("Wide Sweep", values.data(), kelvor::kPresetNameFirstSlot, kelvor::kPresetNameSlots);
    kelvor::encodeText ("Sweeps/Wide", values.data(), kelvor::kFolderNameFirstSlot, kelvor::kFolderNameSlots);
    for (size_t k = 0; k < values.size(); ++k)
        std::memcpy (chunk.data() + 4 * k, &values[k], 4);
    vst2::AEffect* fx = effectOf (*adapter);
    fx->dispatcher (fx, vst2::effSetChunk, 0, (vst2::VstIntPtr) chunk.size(), chunk.data(), 0.0f);
    const std::vector<uint8_t> block = stateOf (*adapter);

    // The LV2 state of a first instance, as a host keeps it, carrying that block.
    auto first = load();
    ASSERT_NE (first, nullptr);
    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    std::string turtle = saved.toString().toStdString();
    const StateString original = findStateString (turtle);
    ASSERT_NE (original.end, std::string::npos) << "no adapter state in the LV2 state:\n" << turtle;
    // The adapter's block in the LV2 state is the VST3 layout.
    const std::vector<uint8_t> firstBlock = fromBase64 (original.base64);
    ASSERT_EQ (firstBlock.size(), 1224u);
    EXPECT_EQ (std::string (firstBlock.begin(), firstBlock.begin() + 4), "CcnK");
    EXPECT_EQ (std::string (firstBlock.end() - 4, firstBlock.end()), "TOLV");
    const juce::String base64 = juce::MemoryBlock (block.data(), block.size()).toBase64Encoding();
    turtle.replace (original.begin + 1, original.end - original.begin - 1, base64.toStdString());

    // Restored into a second instance and saved again from it.
    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (turtle.data(), (int) turtle.size());
    juce::MemoryBlock resaved;
    second->getStateInformation (resaved);
    const std::vector<uint8_t> secondBlock = fromBase64 (findStateString (resaved.toString().toStdString()).base64);
    ASSERT_EQ (secondBlock.size(), 1224u);
    const std::vector<uint8_t> secondChunk (secondBlock.begin() + 160, secondBlock.begin() + 1216);
    EXPECT_EQ (chunkName (secondChunk), "Wide Sweep");
    EXPECT_EQ (kelvor::decodeText (chunkValues (secondChunk).data(), kelvor::kPresetNameFirstSlot, kelvor::kPresetNameSlots), "Wide Sweep");
    const std::vector<float> secondValues = chunkValues (secondChunk);
    EXPECT_EQ (kelvor::decodeText (secondValues.data(), kelvor::kFolderNameFirstSlot, kelvor::kFolderNameSlots), "Sweeps/Wide");
    EXPECT_EQ (secondValues, values);

    // The host learns the restored values from the plug-in's messages of the
    // next block.
    second->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    second->processBlock (buffer, midi);
    const auto parameters = inCoreOrder (*second);
    for (int i : { 1, 6, 15, 18 })
        EXPECT_NEAR (parameters[(size_t) i]->getValue(), values[(size_t) i], 1e-6f) << i;
}

TEST_F (Lv2Bundle, TheCoreSeesTheTransportStartWhereTheHostReportsIt)
{
    // Through JUCE's LV2 hosting (time:Position events), the LV2 wrapper, the
    // adapter's play head and JUCE's VST 2 hosting, the output must be the
    // core's output when a VST 2 host reports the same transport directly.
    installCopy();
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const TransportCheck check = checkTransportStart (*plugin, inCoreOrder (*plugin));
    EXPECT_EQ (check.firstDifference, -1) << "the outputs part at sample " << check.firstDifference
                                          << " (transport start: " << check.transportStart << ")";
    EXPECT_GT (check.largestMove, 0.05f);
}

TEST_F (Lv2Bundle, BypassOnStaysTheUsersAndTheHostsBypassGoesAroundTheCore)
{
    installCopy();
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* hostBypass = plugin->getBypassParameter(); // the "enabled" port
    ASSERT_NE (hostBypass, nullptr);
    const auto parameters = inCoreOrder (*plugin);
    ASSERT_NE (hostBypass, parameters[2]);
    parameters[3]->setValue (0.0f); // hard left: the right channel is silent
    parameters[7]->setValue (0.0f); // no spring return
    plugin->prepareToPlay (44100.0, 512);

    const juce::AudioBuffer<float> input = testSignal (2, 512);
    const auto rightLevel = [&] { return settledLevel (*plugin, input, 1); };
    EXPECT_LT (rightLevel(), 1e-4f);

    // The core's switch, set as a user or a preset sets it, stays on while
    // the host keeps the plug-in enabled.
    parameters[2]->setValue (1.0f);
    EXPECT_NEAR (rightLevel(), input.getRMSLevel (1, 0, 512), 1e-6f);
    EXPECT_EQ (parameters[2]->getValue(), 1.0f);
    parameters[2]->setValue (0.0f);
    EXPECT_LT (rightLevel(), 1e-4f);

    // The host's bypass passes the input around the core.
    hostBypass->setValue (1.0f);
    EXPECT_NEAR (rightLevel(), input.getRMSLevel (1, 0, 512), 1e-6f);
    EXPECT_EQ (parameters[2]->getValue(), 0.0f);
}

TEST_F (Lv2Bundle, WithoutItsOwnCoreTheBundleUsesTheInstalledCore)
{
    // A bundle without Resources/KELVOR.so finds the core in the install
    // folder (~/.vst/Tolvane/KELVOR).
    const fs::path bundle = installCopy();
    fs::remove_all (bundle / "Resources");
    const fs::path installed = sys::vst2Dir() / "Tolvane" / "KELVOR" / "KELVOR.so";
    fs::remove (installed);
    auto withoutCore = load();
    ASSERT_NE (withoutCore, nullptr);
    juce::MemoryBlock nothing;
    withoutCore->getStateInformation (nothing);
    EXPECT_EQ (fromBase64 (findStateString (nothing.toString().toStdString()).base64).size(), 0u) << "a state without a core";
    withoutCore.reset();

    fs::create_directories (installed.parent_path());
    fs::copy_file (KELVOR_SO_PATH, installed);
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_EQ (fromBase64 (findStateString (state.toString().toStdString()).base64).size(), 1224u);
}
