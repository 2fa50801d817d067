// AdapterAudioProcessor with the built core: what the host sees of the core's
// parameters and program under each wrapper type, the Pro Tools rule, the AAX
// bus IDs, where the core is looked for, and the processor without a core.

#include "AdapterFixture.h"

#include "adapter/CoreLocation.h"
#include "core/model/ParameterTable.h"
#include "core/model/TextCodec.h"
#include "sys/Paths.h"
#include "sys/SettingsFile.h"

#include <gtest/gtest.h>

using namespace adaptertest;
using juce::AudioProcessor;

namespace
{
const char* const kCoreNames[20] = { "",
                                     "Volume",
                                     "Bypass On",
                                     "Disrupt Amount",
                                     "Disrupt Left",
                                     "Disrupt Right",
                                     "Disrupt Quantization",
                                     "Disrupt Spring Time",
                                     "",
                                     "Disrupt Lazy Mode On",
                                     "Disrupt Left / Right Lock",
                                     "Disrupt Lazy Constant Time",
                                     "Disrupt Lazy Mode Speed",
                                     "Disrupt Lazy Mode Phase",
                                     "Disrupt Lazy Mode Tempo Sync On",
                                     "Disrupt Lazy Mode",
                                     "Disrupt Lazy Trigger",
                                     "Doppler On",
                                     "Doppler Amount",
                                     "Doppler Volume Amount" };

// The hidden slots are 0 and 8, whose names in kCoreNames are empty, and every slot from 20 up,
// which the table does not cover. The VST3 loop and the LV2 announcement check both use this to
// split real slots from hidden ones.
bool isHiddenSlot (int i) { return i == 0 || i == 8 || i >= 20; }

/// The parameter changes an adapter tells its host (its listeners).
struct Recorder : juce::AudioProcessorListener
{
    // Holds (index, normalized value) pairs in the order the adapter sends them. Tests compare
    // either the last pair or the whole vector, so order and duplicates matter.
    std::vector<std::pair<int, float>> changes;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.emplace_back (index, value); }
    // JUCE declares this callback pure virtual, so it must be overridden. It records nothing
    // because these tests check only parameter values.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST (AdapterParameters, Vst3ExposesTheCoresParametersAndHidesTheUnnamedOnes)
{
    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (adapter->hasCore()) << adapter->loadError();
    // This is an ASSERT rather than an EXPECT so that the loop below never reads slots the adapter
    // does not have.
    ASSERT_EQ (adapter->getNumParameters(), 256);

    for (int i = 0; i < 256; ++i)
    {
        // Failures inside the loop then carry the slot index.
        SCOPED_TRACE (i);
        if (isHiddenSlot (i))
        {
            // A hidden slot gets a synthetic name that carries its index, so no two hidden slots
            // share a name.
            EXPECT_EQ (adapter->getParameterName (i), "internal_" + juce::String (i));
            EXPECT_FALSE (adapter->isParameterAutomatable (i));
            EXPECT_FALSE (adapter->isParameterDiscrete (i));
        }
        else
        {
            EXPECT_EQ (adapter->getParameterName (i), kCoreNames[i]);
            EXPECT_TRUE (adapter->isParameterAutomatable (i));
        }
        // The ID equals the name for both kinds of slot. Because hidden names embed the index, IDs
        // stay unique even though the core leaves those names empty.
        EXPECT_EQ (adapter->getParameterID (i), adapter->getParameterName (i));
    }
    // With a maximum length of 7, "Disrupt Amount" is cut to its first seven characters,
    // "Disrupt".
    EXPECT_EQ (adapter->getParameterName (3, 7), "Disrupt");
    // Indices outside 0..255, on either side, give an empty name rather than failing.
    EXPECT_EQ (adapter->getParameterName (256), "");
    EXPECT_EQ (adapter->getParameterName (-1), "");
}

TEST (AdapterParameters, AaxNamesCountRealAndHiddenParametersSeparately)
{
    auto adapter = makeAdapter (AudioProcessor::wrapperType_AAX);
    ASSERT_TRUE (adapter->hasCore()) << adapter->loadError();
    ASSERT_EQ (adapter->getNumParameters(), 256);

    // Real and hidden slots each get their own four-digit counter. Slot 0 is hidden slot #1,
    // giving "0001 ". Slot 1 is real slot #1, giving "0001 Volume". Hidden names are just the
    // prefix with its trailing space.
    EXPECT_EQ (adapter->getParameterName (0), "0001 ");
    EXPECT_EQ (adapter->getParameterName (1), "0001 Volume");
    EXPECT_EQ (adapter->getParameterName (7), "0007 Disrupt Spring Time");
    EXPECT_EQ (adapter->getParameterName (8), "0002 ");
    // Slot 8 is hidden, so slot 9 is only the eighth real slot.
    EXPECT_EQ (adapter->getParameterName (9), "0008 Disrupt Lazy Mode On");
    // The raw name is cut to 26 characters.
    EXPECT_EQ (adapter->getParameterName (14), "0013 Disrupt Lazy Mode Tempo Sy");
    EXPECT_EQ (adapter->getParameterName (19), "0018 Doppler Volume Amount");
    EXPECT_EQ (adapter->getParameterName (20), "0003 ");
    // The hidden slots are 0, 8 and 20..255, which makes 2 + 236 = 238 hidden slots. Slot 255 is
    // therefore hidden #238.
    EXPECT_EQ (adapter->getParameterName (255), "0238 ");
}

TEST (AdapterParameters, OtherWrappersKeepTheCoresNames)
{
    // Outside VST3 and AAX there is no counter prefix and no synthetic name, so hidden slots
    // report an empty name.
    auto adapter = makeAdapter (AudioProcessor::wrapperType_Standalone);
    ASSERT_TRUE (adapter->hasCore());
    EXPECT_EQ (adapter->getParameterName (1), "Volume");
    EXPECT_EQ (adapter->getParameterName (0), "");
    EXPECT_EQ (adapter->getParameterName (20), "");
    // IDs stay unique where names are empty.
    EXPECT_EQ (adapter->getParameterID (20), "internal_20");
    EXPECT_EQ (adapter->getParameterID (1), "Volume");
}

TEST (AdapterParameters, TwoValuedParametersHaveTwoDiscreteSteps)
{
    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (adapter->hasCore());

    struct Case
    {
        int index;
        int steps;
        bool discrete;
    };
    // Only parameters with exactly two values count as discrete with 2 steps. Parameters with
    // three or twelve named steps still report 2048 steps and continuous, as do hidden slots.
    const Case cases[] = {
        { 2, 2, true },      // Bypass On: Off / On
        { 17, 2, true },     // Doppler On
        { 1, 2048, false },  // Volume: continuous
        { 8, 2048, false },  // rest position: three steps, and hidden
        { 15, 2048, false }, // lazy mode: twelve steps
        { 20, 2048, false }, // no function: no text at all
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (adapter->getParameterNumSteps (c.index), c.steps);
        EXPECT_EQ (adapter->isParameterDiscrete (c.index), c.discrete);
    }
}

TEST (AdapterParameters, TheTwoValuedTestLeavesTheCoresValuesAsLoaded)
{
    // A core loaded by itself and one loaded by the adapter (which moved every
    // parameter through eight values and back) hold the same values.
    juce::AudioPluginFormatManager formats;
    // This core is loaded straight through JUCE's VST hosting, without the adapter, to serve as
    // the reference.
    formats.addFormat (new juce::VSTPluginFormat());
    auto descriptions = juce::OwnedArray<juce::PluginDescription>();
    juce::VSTPluginFormat vst;
    vst.findAllTypesForFile (descriptions, coreFile().getFullPathName());
    // The core file must describe exactly one plug-in, or descriptions[0] would be the wrong one
    // or missing.
    ASSERT_EQ (descriptions.size(), 1);
    juce::String error;
    auto plain = formats.createPluginInstance (*descriptions[0], 44100.0, 512, error);
    ASSERT_NE (plain, nullptr) << error;

    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
    // The values are compared with EXPECT_EQ, not within a tolerance. Any probing the adapter did
    // while loading must restore each value bit for bit.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (adapter->getParameter (i), plain->getHostedParameter (i)->getValue()) << i;
}

TEST (AdapterParameters, ValuesTextsAndLabelsComeFromTheCore)
{
    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (adapter->hasCore());
    adapter->setParameter (2, 1.0f);
    EXPECT_EQ (adapter->getParameter (2), 1.0f);
    EXPECT_EQ (adapter->getParameterText (2), "On");
    // A maximum length of 1 cuts "On" to "O".
    EXPECT_EQ (adapter->getParameterText (2, 1), "O");
    adapter->setParameter (1, 0.75f);
    EXPECT_FLOAT_EQ (adapter->getParameter (1), 0.75f);
    // The adapter passes on the core's own text for the current value instead of formatting it
    // itself.
    EXPECT_EQ (adapter->getParameterText (1), adapter->coreInstance()->getHostedParameter (1)->getCurrentValueAsText());
    EXPECT_EQ (adapter->getParameterLabel (1), " "); // the core's label of every slot
    EXPECT_FALSE (adapter->isParameterOrientationInverted (1));
    EXPECT_FALSE (adapter->isMetaParameter (1));
}

TEST (AdapterParameters, DefaultsAreTheCoresOwn)
{
    // JUCE's VST 2 hosting would say 0 for every parameter, and a host's
    // "reset to default" would silence the volume; the core tells its own.
    for (const Wrapper wrapper : { AudioProcessor::wrapperType_VST3, AudioProcessor::wrapperType_AAX })
    {
        auto adapter = makeAdapter (wrapper);
        ASSERT_TRUE (adapter->hasCore());
        for (int i = 0; i < 256; ++i)
        {
            // Both the legacy per-index query and the parameter object's getDefaultValue must
            // match the descriptor table in ParameterTable.
            EXPECT_EQ (adapter->getParameterDefaultValue (i), kelvor::descriptorOf (i).defaultValue) << i;
            EXPECT_EQ (adapter->getParameters()[i]->getDefaultValue(), kelvor::descriptorOf (i).defaultValue) << i;
        }
        EXPECT_EQ (adapter->getParameterDefaultValue (1), 0.75f); // "0.0 dB"
        EXPECT_EQ (adapter->getParameters()[1]->getText (adapter->getParameterDefaultValue (1), 100), "0.0 dB");
        // Slot 3 (Disrupt Amount) defaults to the middle of its range.
        EXPECT_EQ (adapter->getParameterDefaultValue (3), 0.5f);
    }
}

TEST (AdapterParameters, TextsForAnyValueAndValuesForTypedTextsComeFromTheCore)
{
    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (adapter->hasCore());
    auto* volume = adapter->getParameters()[1];
    // getText formats any value without moving the parameter. The points shown fit a straight line
    // from -30 dB at 0 to +10 dB at 1: 0.75 gives 0.0 dB.
    EXPECT_EQ (volume->getText (0.0f, 100), "-30.0 dB");
    EXPECT_EQ (volume->getText (1.0f, 100), "10.0 dB");
    // A maximum length of 3 cuts "10.0 dB" to "10.".
    EXPECT_EQ (volume->getText (1.0f, 3), "10.");
    EXPECT_FLOAT_EQ (volume->getValue(), 0.75f); // asking changed nothing
    // Typed text is mapped back on the same line: (-6 + 30) / 40 = 0.6.
    EXPECT_FLOAT_EQ (volume->getValueForText ("-6"), 0.6f);
    // Names of steps and switch states are found among the parameter's texts.
    auto* lazyMode = adapter->getParameters()[15];
    EXPECT_EQ (lazyMode->getText (0.0f, 100), "L > R");
    // A step name typed by the host goes to some value, and that value gives back the same name.
    EXPECT_EQ (lazyMode->getText (lazyMode->getValueForText ("R > L Saw"), 100), "R > L Saw");
    auto* bypass = adapter->getParameters()[2];
    EXPECT_EQ (bypass->getValueForText ("On"), 1.0f);
    EXPECT_EQ (bypass->getValueForText ("Off"), 0.0f);
    // Text that matches no step leaves the result at the parameter's current value.
    EXPECT_FLOAT_EQ (lazyMode->getValueForText ("no such mode"), lazyMode->getValue());
}

TEST (AdapterParameters, ProToolsValuesAreIgnoredUnderAaxUntilTheFirstStateRestore)
{
    // The third argument turns on the Pro Tools behaviour that the test name describes.
    auto aax = makeAdapter (AudioProcessor::wrapperType_AAX, { coreFile() }, true);
    ASSERT_TRUE (aax->hasCore());
    const float before = aax->getParameter (1);
    // The new value is picked on the far side of 0.5 from the current one, so a change that was
    // accepted would always be visible.
    aax->setParameter (1, before > 0.5f ? 0.1f : 0.9f);
    EXPECT_EQ (aax->getParameter (1), before);

    // Restoring the adapter's own saved state is the first state restore. That lifts the rule, and
    // later host values are accepted.
    const std::vector<uint8_t> state = stateOf (*aax);
    restore (*aax, state);
    EXPECT_FALSE (aax->ignoresHostParameterValues());
    aax->setParameter (1, 0.25f);
    EXPECT_FLOAT_EQ (aax->getParameter (1), 0.25f);

    // Outside AAX the Pro Tools flag has no effect.
    auto vst3 = makeAdapter (AudioProcessor::wrapperType_VST3, { coreFile() }, true);
    vst3->setParameter (1, 0.25f);
    EXPECT_FLOAT_EQ (vst3->getParameter (1), 0.25f);
}

TEST (AdapterParameters, CoreChangesReachTheHostAsParameterChanges)
{
    Recorder recorder;

    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (adapter->hasCore());
    adapter->addListener (&recorder);
    // The core reports an automated change (audioMasterAutomate) to its host.
    vst2::AEffect* fx = effectOf (*adapter);
    juce::AudioPluginInstance* core = adapter->coreInstance();
    core->getHostedParameter (3)->setValueNotifyingHost (0.25f);
    // The listener is removed before the ASSERT below. If the ASSERT returned early, the
    // stack-allocated recorder would otherwise stay registered on the adapter.
    adapter->removeListener (&recorder);
    ASSERT_FALSE (recorder.changes.empty());
    EXPECT_EQ (recorder.changes.back().first, 3);
    EXPECT_FLOAT_EQ (recorder.changes.back().second, 0.25f);
    // The core itself holds the value it reported, not just the host's copy.
    EXPECT_FLOAT_EQ (fx->getParameter (fx, 3), 0.25f);
}

TEST (AdapterParameters, ValuesTheCoreChangedItselfReachTheHostWithItsDisplayUpdate)
{
    // These are the change details the core sends along with its display update.
    const auto display = juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true).withParameterInfoChanged (true);
    for (const auto wrapper : { AudioProcessor::wrapperType_VST3, AudioProcessor::wrapperType_LV2 })
    {
        const bool lv2 = wrapper == AudioProcessor::wrapperType_LV2;
        SCOPED_TRACE (lv2 ? "LV2" : "VST3");
        auto adapter = makeAdapter (wrapper);
        ASSERT_TRUE (adapter->hasCore());
        Recorder recorder;
        adapter->addListener (&recorder);

        // An LV2 host learns the values only from the plug-in's messages: the
        // real parameters are announced when the wrapper prepares the plug-in.
        adapter->prepareToPlay (44100.0, 512);
        std::vector<int> announced;
        for (const auto& [index, value] : recorder.changes)
            announced.push_back (index);
        std::vector<int> real;
        for (int i = 1; i <= kelvor::slot::lastAudio; ++i)
            if (! isHiddenSlot (i))
                real.push_back (i);
        EXPECT_EQ (announced, lv2 ? real : std::vector<int> {});
        recorder.changes.clear();

        // The core changes Volume and a name slot itself (as a preset load
        // does) and updates its display: the host hears of both values.
        vst2::AEffect* fx = effectOf (*adapter);
        // Writing through the VST 2 interface directly sends no notification, so nothing is
        // recorded until the display update.
        fx->setParameter (fx, 1, 0.2f);
        fx->setParameter (fx, kelvor::kPresetNameFirstSlot, 0.3f);
        EXPECT_TRUE (recorder.changes.empty());
        // The display update makes the adapter compare the core's values with what it last told
        // the host, and report only the differences.
        adapter->coreInstance()->updateHostDisplay (display);
        std::vector<std::pair<int, float>> expected { { 1, 0.2f } };
        if (! lv2) // not an LV2 parameter at all
            expected.emplace_back (kelvor::kPresetNameFirstSlot, fx->getParameter (fx, kelvor::kPresetNameFirstSlot));
        EXPECT_EQ (recorder.changes, expected);

        // Told once; a value the host set itself is not sent back to it.
        recorder.changes.clear();
        // A second update with nothing new reports nothing. Then a value set by the host, at 289,
        // is not echoed back at 290.
        adapter->coreInstance()->updateHostDisplay (display);
        adapter->getParameters()[1]->setValue (0.4f);
        adapter->coreInstance()->updateHostDisplay (display);
        EXPECT_TRUE (recorder.changes.empty());
        adapter->removeListener (&recorder);
    }
}

TEST (AdapterIdentity, NameProgramsAndBusIds)
{
    auto adapter = makeAdapter (AudioProcessor::wrapperType_AAX);
    ASSERT_TRUE (adapter->hasCore());
    EXPECT_EQ (adapter->getName(), "KELVOR");
    EXPECT_EQ (adapter->getAlternateDisplayNames(), juce::StringArray ("KELVOR"));
    EXPECT_TRUE (adapter->acceptsMidi());
    EXPECT_FALSE (adapter->producesMidi());
    EXPECT_FALSE (adapter->isMidiEffect());
    EXPECT_TRUE (adapter->hasEditor());
    EXPECT_EQ (adapter->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (adapter->getNumPrograms(), 1);
    EXPECT_EQ (adapter->getCurrentProgram(), 0);
    // There is only one program, so any index gives the same name.
    EXPECT_EQ (adapter->getProgramName (5), adapter->getProgramName (0));

    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    // The AAX ID depends on both bus layouts and on the third argument. Mono in and stereo out
    // gives two IDs, while stereo to stereo and mono to mono share one.
    EXPECT_EQ (adapter->getAAXPluginIDForMainBusConfig (mono, stereo, true), (juce::int32) 0x56726173);  // 'Vras'
    EXPECT_EQ (adapter->getAAXPluginIDForMainBusConfig (mono, stereo, false), (juce::int32) 0x56726d73); // 'Vrms'
    EXPECT_EQ (adapter->getAAXPluginIDForMainBusConfig (stereo, stereo, false), (juce::int32) 0x56727374); // 'Vrst'
    EXPECT_EQ (adapter->getAAXPluginIDForMainBusConfig (mono, mono, false), (juce::int32) 0x56727374);
}

TEST (AdapterWithoutCore, HasNoParametersOneProgramAndNoState)
{
    // Both candidate files are missing, so every place the adapter tries fails.
    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3, { missingCore(), missingCore().getSiblingFile ("x.so") });
    EXPECT_FALSE (adapter->hasCore());
    // When loading fails, the adapter keeps a description of the failure.
    EXPECT_FALSE (adapter->loadError().isEmpty());
    EXPECT_EQ (adapter->getNumParameters(), 0);
    EXPECT_EQ (adapter->getNumPrograms(), 1);
    EXPECT_EQ (adapter->getCurrentProgram(), 0);
    EXPECT_EQ (adapter->getProgramName (0), "Default"); // a host lists no program without a name
    EXPECT_EQ (adapter->getParameter (0), 0.0f);
    EXPECT_EQ (adapter->getParameterName (0), "");
    // Without a core, defaults fall back to the middle of the range.
    EXPECT_EQ (adapter->getParameterDefaultValue (0), 0.5f);
    // With no core there is nothing to save, so the state is empty rather than a header with no
    // content.
    EXPECT_TRUE (stateOf (*adapter).empty());
    const std::vector<uint8_t> chunk = makeChunk ("x");
    restore (*adapter, chunk); // does nothing, and does not crash
    // These calls must be harmless no-ops when no core is loaded.
    adapter->setCurrentProgram (0);
    adapter->setParameter (1, 0.5f);
}

TEST (CoreSearch, TheInstallFolderFromTheSettingsIsSearchedAfterTheModulesOwnPlaces)
{
    namespace fs = std::filesystem;
    using kelvor::adapter::CoreLocation;
    // This converts through UTF-8 so that JUCE paths compare equal to std::filesystem paths,
    // including non-ASCII ones.
    const auto pathOf = [] (const juce::File& f) { return sys::pathFromUtf8 (f.getFullPathName().toStdString()); };
    const fs::path home = pathOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    const fs::path core = pathOf (coreFile());

#ifndef _WIN32
    // Default install folder: ~/.vst/Tolvane/KELVOR/KELVOR.so (the test's own
    // home). On Windows it is in Program Files, which a test leaves alone.
    const fs::path installed = home / ".vst" / "Tolvane" / "KELVOR" / CoreLocation::kCoreFileName;
    fs::create_directories (installed.parent_path());
    // The real core is copied into the default folder, replacing any earlier copy.
    fs::copy_file (core, installed, fs::copy_options::overwrite_existing);
    {
        // This sets the wrapper type for the next processor constructed. It is reset at 354 so
        // that later constructions are not affected.
        juce::AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_VST3);
        AdapterAudioProcessor adapter;
        juce::AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
        ASSERT_TRUE (adapter.hasCore()) << adapter.loadError();
        // The core must be the copy in the default install folder.
        EXPECT_EQ (pathOf (adapter.coreFile()), installed);
    }
    // The copy is removed so the next part of the test starts without it.
    fs::remove (installed);
#endif

    // `VST Path` naming a folder inside another Tolvane folder: the text after
    // the last "Tolvane" is dropped.
    const fs::path elsewhere = home / "drive" / "Tolvane" / "KELVOR" / CoreLocation::kCoreFileName;
    fs::create_directories (elsewhere.parent_path());
    fs::copy_file (core, elsewhere, fs::copy_options::overwrite_existing);
    // The setting names home/drive/Tolvane/Plugins. The adapter drops "Plugins", which follows the
    // last "Tolvane", and looks in home/drive/Tolvane/KELVOR.
    sys::SettingsFile::forKey ("SOFTWARE\\Tolvane\\KELVOR").writeText ("VST Path", sys::utf8FromPath (home / "drive" / "Tolvane" / "Plugins"));
    {
        // This adapter is built with the wrapper type left Undefined, and it still follows the
        // setting.
        AdapterAudioProcessor adapter;
        ASSERT_TRUE (adapter.hasCore()) << adapter.loadError();
        EXPECT_EQ (pathOf (adapter.coreFile()), elsewhere);
    }
    fs::remove (elsewhere);
    // With both the copy and the setting gone, the last construction must find no core.
    sys::SettingsFile::forKey ("SOFTWARE\\Tolvane\\KELVOR").remove ("VST Path");
    {
        AdapterAudioProcessor adapter;
        EXPECT_FALSE (adapter.hasCore());
    }
}

TEST (AdapterHosting, LoadingTheCoreWritesNothingToTheHostsLog)
{
    // JUCE's VST 2 hosting would log "Attempting to load VST ...", "Creating
    // VST instance ..." and "Initialising VST ..." for every instance.
    struct Recorder final : juce::Logger
    {
        juce::StringArray lines;
        void logMessage (const juce::String& message) override { lines.add (message); }
    } recorder;
    // A JUCE logger and a stderr capture together cover both ways a message could be written.
    juce::Logger::setCurrentLogger (&recorder);
    testing::internal::CaptureStderr();
    {
        auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
        EXPECT_TRUE (adapter->hasCore());
        adapter->prepareToPlay (44100.0, 256);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // The logger is cleared before recorder goes out of scope, so JUCE is never left holding a
    // dangling pointer.
    juce::Logger::setCurrentLogger (nullptr);
    EXPECT_TRUE (recorder.lines.isEmpty()) << recorder.lines.joinIntoString ("\n");
    EXPECT_EQ (said.find ("VST"), std::string::npos) << said;
}
