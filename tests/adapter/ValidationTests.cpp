// What a VST3 validator and a careful host check, on the built KELVOR.vst3
// loaded through JUCE's VST3 hosting: every program has a name (read as a
// host reads it, through the plug-in's unit information), parameter defaults
// and ranges, one bypass, the state round trip through the VST3 state,
// processing at 8 kHz to 384 kHz with blocks of 1 to 8192 samples, parameter
// changes from a second thread while audio runs, and the transport the core
// sees. The VST 3 SDK's own validator is not packaged; these are our checks
// of the same things.

#include "TransportCheck.h"
#include "Vst3Bundle.h"

#include "core/model/ParameterTable.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>
#include <cmath>
#include <random>
#include <set>
#include <thread>

using namespace adaptertest;

namespace
{
namespace Vst = Steinberg::Vst;

/// Every program name of every program list, as a VST3 host reads them.
std::vector<juce::String> programNames (juce::AudioPluginInstance& plugin)
{
    struct Component final : juce::ExtensionsVisitor
    {
        Vst::IComponent* component = nullptr;
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    } visitor;
    plugin.getExtensions (visitor);
    std::vector<juce::String> names;
    Vst::IUnitInfo* units = nullptr;
    if (visitor.component == nullptr || visitor.component->queryInterface (Vst::IUnitInfo::iid, (void**) &units) != Steinberg::kResultOk)
        return names;
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Vst::ProgramListInfo info {};
        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 k = 0; k < info.programCount; ++k)
        {
            Vst::String128 name {};
            units->getProgramName (info.id, k, name);
            names.push_back (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
        }
    }
    units->release();
    return names;
}

bool finiteAndBounded (const juce::AudioBuffer<float>& b, int samples)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            if (! std::isfinite (b.getSample (ch, i)) || std::abs (b.getSample (ch, i)) > 1.0f)
                return false;
    return true;
}
} // namespace

TEST_F (Vst3Bundle, EveryProgramHasAName)
{
    // With the core (here without a library, so the program has no preset
    // name) and without the core.
    for (const bool withCore : { true, false })
    {
        auto plugin = load (copyBundle (withCore));
        ASSERT_NE (plugin, nullptr);
        const std::vector<juce::String> names = programNames (*plugin);
        ASSERT_FALSE (names.empty()) << "with core: " << withCore;
        for (const juce::String& name : names)
            EXPECT_TRUE (name.isNotEmpty()) << "with core: " << withCore;
    }
}

TEST_F (Vst3Bundle, ParametersHaveNamesUniqueIdsRangesAndTheCoresDefaults)
{
    auto plugin = load (copyBundle (true));
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 256);

    std::set<juce::String> ids;
    int bypasses = 0;
    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (i);
        auto* p = parameters[i];
        EXPECT_TRUE (p->getName (128).isNotEmpty());
        const auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (withId, nullptr);
        EXPECT_TRUE (ids.insert (withId->getParameterID()).second) << "duplicate ID " << withId->getParameterID();
        EXPECT_GE (p->getValue(), 0.0f);
        EXPECT_LE (p->getValue(), 1.0f);
        EXPECT_EQ (p->getDefaultValue(), kelvor::descriptorOf (i).defaultValue);
        EXPECT_GE (p->getNumSteps(), 2);
        if (p->isDiscrete())
        {
            EXPECT_EQ (p->getNumSteps(), 2);
        }
        for (float v : { 0.0f, 0.3f, 1.0f })
            p->getText (v, 128); // answered without touching the value
        bypasses += p == plugin->getBypassParameter() ? 1 : 0;
    }
    EXPECT_EQ (bypasses, 1);
    EXPECT_EQ (plugin->getBypassParameter()->getName (128), "Bypass On");
    EXPECT_TRUE (plugin->getBypassParameter()->isDiscrete());

    // The VST3 IDs are those the parameters had before they were objects
    // (a hash of the name), so automation saved in hosts' sessions still finds them.
    const auto vst3Id = [] (const char* name) { return juce::String ((juce::int64) (juce::String (name).hashCode() & 0x7fffffff)); };
    EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[1])->getParameterID(), vst3Id ("Volume"));
    EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[20])->getParameterID(), vst3Id ("internal_20"));

    // A host's "reset to default" gives unity gain, not silence.
    auto* volume = parameters[1];
    volume->setValue (0.0f);
    volume->setValue (volume->getDefaultValue());
    EXPECT_EQ (volume->getCurrentValueAsText(), "0.0 dB");
}

TEST_F (Vst3Bundle, StateRoundTripsThroughTheVst3State)
{
    auto original = load (copyBundle (true));
    ASSERT_NE (original, nullptr);
    struct Setting
    {
        int index;
        float value;
    };
    const Setting settings[] = { { 1, 0.3f }, { 2, 1.0f }, { 3, 0.2f }, { 6, 0.4f }, { 9, 1.0f }, { 15, 0.5f }, { 17, 1.0f }, { 18, 0.9f } };
    for (const Setting& s : settings)
        original->getParameters()[s.index]->setValue (s.value);
    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 1056u);

    auto restored = load (copyBundle (true));
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (restored->getParameters()[i]->getValue(), original->getParameters()[i]->getValue()) << i;
    for (const Setting& s : settings)
        EXPECT_FLOAT_EQ (restored->getParameters()[s.index]->getValue(), s.value) << s.index;
    EXPECT_EQ (programNames (*restored), programNames (*original));
}

TEST_F (Vst3Bundle, ProcessesAt8To384KilohertzWithBlocksOf1To8192Samples)
{
    auto plugin = load (copyBundle (true));
    ASSERT_NE (plugin, nullptr);
    // Everything that depends on the rate in use: the modulator (sweeping
    // fast), the Doppler delay (at its longest), the smoothing. The Doppler
    // stage's distance keeps the level (so the output is never silent by
    // design once the delay line has filled).
    for (auto [index, value] : { std::pair { 9, 1.0f }, { 14, 0.0f }, { 12, 1.0f }, { 17, 1.0f }, { 18, 1.0f }, { 19, 0.0f } })
        plugin->getParameters()[index]->setValue (value);

    juce::MidiBuffer midi;
    for (const double rate : { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 })
    {
        plugin->prepareToPlay (rate, 8192);
        double level = 0.0;
        for (const int block : { 1, 2, 7, 64, 441, 1024, 4096, 8192 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (block) + " samples");
            juce::AudioBuffer<float> buffer (2, block);
            for (int done = 0; done < 8192; done += block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (done + i)));
                plugin->processBlock (buffer, midi);
                ASSERT_TRUE (finiteAndBounded (buffer, block));
                level = std::max (level, (double) buffer.getMagnitude (0, block) + buffer.getMagnitude (1, block));
            }
        }
        EXPECT_GT (level, 0.1) << rate << " Hz";
        plugin->releaseResources();
    }
}

TEST_F (Vst3Bundle, ParametersChangedFromAnotherThreadWhileAudioRuns)
{
    auto plugin = load (copyBundle (true));
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 256);
    const auto& parameters = plugin->getParameters();

    std::atomic<bool> stop { false };
    std::atomic<int> badBlocks { 0 }, blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.3f * std::sin (0.01f * (float) i));
            plugin->processBlock (buffer, midi);
            badBlocks += finiteAndBounded (buffer, 256) ? 0 : 1;
            ++blocks;
        }
    });

    std::mt19937 random (7);
    for (int change = 0; change < 20000 || blocks.load() < 200; ++change)
    {
        auto* p = parameters[1 + (int) (random() % 19)];
        p->setValue ((float) (random() % 1001) / 1000.0f);
        p->getValue();
        p->getCurrentValueAsText();
    }
    parameters[1]->setValue (0.75f);
    stop = true;
    audio.join();

    EXPECT_EQ (badBlocks.load(), 0);
    EXPECT_FLOAT_EQ (parameters[1]->getValue(), 0.75f);
}

TEST_F (Vst3Bundle, TheCoreSeesTheTransportStartWhereTheHostReportsIt)
{
    // Through the VST3 chain (JUCE's VST3 hosting, the wrapper, the adapter's
    // play head, JUCE's VST 2 hosting) the output must be the core's output
    // when a VST 2 host reports the same transport directly.
    auto plugin = load (copyBundle (true));
    ASSERT_NE (plugin, nullptr);
    const TransportCheck check = checkTransportStart (*plugin);
    EXPECT_EQ (check.firstDifference, -1) << "the outputs part at sample " << check.firstDifference
                                          << " (transport start: " << check.transportStart << ")";
    EXPECT_GT (check.largestMove, 0.05f);
}
