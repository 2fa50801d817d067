#pragma once
// AdapterAudioProcessor: the JUCE plug-in behind KELVOR.vst3, the standalone
// app and (with the AAX SDK) the AAX plug-in. It finds the core KELVOR.so,
// loads it through JUCE's VST 2 hosting and from then on is the core's host:
// it passes audio and MIDI through the core, re-exposes the core's parameters
// and program, wraps the core's state in the adapter state block
// (AdapterState.h) and shows the core's editor.
//
// What depends on the plug-in format is chosen at run time from wrapperType:
//   under VST3: hidden parameters are named "internal_<index>"; the state block
//               also accepts the foreign VST 2 forms;
//   under LV2:  hidden parameters are named "internal_<index>" too (an LV2
//               parameter's label must not be empty); the VST3 state layout;
//               "Bypass On" is not the host's bypass (getBypassParameter);
//   under AAX:  parameters are named "%04d " + the core's raw name (26
//               characters), with separate counts for real and hidden ones; at
//               most 19999 parameters; the AAX state layout; in Pro Tools the
//               host's parameter values are ignored until the first state
//               restore.
//
// Without a core the processor stays usable: no parameters, one program (with
// a name), audio passes through, and the editor tells the user to reinstall.
//
// Each core parameter is a parameter object of the processor at the core's
// index (CoreParameter.h); the core's "Bypass On" is the host's bypass. The
// index-based functions below answer from those objects.
//
// Buses: one input, mono or stereo, and one stereo output, the core's two
// inputs and two outputs.

#include "adapter/AdapterState.h"
#include "adapter/CoreParameter.h"
#include "adapter/CustomPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "vst2/Abi.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace kelvor::adapter
{
class HostedCoreState;

class AdapterAudioProcessor : public juce::AudioProcessor, private juce::AudioProcessorListener
{
public:
    /// Construction seams; the defaults are what the plug-in wrappers get.
    struct Options
    {
        /// Where to look for the core, in order; empty: the three standard
        /// locations for this module (CoreLocation.h).
        std::vector<juce::File> coreCandidates;
        /// Whether the host is Pro Tools; empty: JUCE's host detection.
        std::optional<bool> hostIsProTools;
    };

    AdapterAudioProcessor();
    explicit AdapterAudioProcessor (Options options);
    ~AdapterAudioProcessor() override;

    /// The standard candidates for this module: beside it, in its bundle's
    /// resources, in the install folder named by the settings.
    static std::vector<juce::File> standardCoreCandidates();

    // ---- state of the adapter (editor, tests) ----
    bool hasCore() const noexcept { return core != nullptr; }
    juce::AudioPluginInstance* coreInstance() const noexcept { return core.get(); }
    /// The file the core was loaded from (none without core).
    const juce::File& coreFile() const noexcept { return loadedFrom; }
    /// Empty after a successful load; otherwise why the last candidate failed.
    const juce::String& loadError() const noexcept { return loadErrorText; }
    /// The core's chunk flag as its effect record reported it after loading.
    bool coreUsesChunks() const noexcept { return chunkFlag; }
    bool isMainInputMono() const noexcept { return mainInputMono; }
    /// True while host parameter values are dropped (AAX in Pro Tools, before the first state restore).
    bool ignoresHostParameterValues() const noexcept { return underAax && ignoreHostValues.load (std::memory_order_acquire); }

    /// The name of the single program when there is no core to name it.
    static constexpr const char* kProgramNameWithoutCore = "Default";

    // ---- juce::AudioProcessor ----
    const juce::String getName() const override;
    juce::StringArray getAlternateDisplayNames() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    /// The core's "Bypass On" parameter (null without core).
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;

    // Index-based parameters: the parameter objects, one for one.
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    juce::String getParameterName (int index, int maximumStringLength) override;
    juce::String getParameterID (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    juce::String getParameterText (int index, int maximumStringLength) override;
    int getParameterNumSteps (int index) override;
    bool isParameterDiscrete (int index) const override;
    float getParameterDefaultValue (int index) override;
    juce::String getParameterLabel (int index) const override;
    bool isParameterOrientationInverted (int) const override { return false; }
    void setParameter (int index, float newValue) override;
    bool isParameterAutomatable (int index) const override;
    bool isMetaParameter (int) const override { return false; }

private:
    // ---- juce::AudioProcessorListener: changes reported by the core ----
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    bool loadCore (const juce::File& candidate);
    void connectCore();
    /// The names the host sees, from the core's parameter names.
    juce::StringArray exposedParameterNames (const juce::StringArray& coreNames) const;
    bool hasTwoValues (int index);
    float coreDefaultValue (int index);
    CoreParameter* parameterAt (int index) const noexcept { return isExposed (index) ? parameters[(size_t) index] : nullptr; }
    bool isExposed (int index) const noexcept { return index >= 0 && index < exposedCount; }
    StateLayout stateLayout() const noexcept;
    void updateMainInputMono();
    /// The parameters whose changes the host hears of: every exposed one,
    /// under LV2 the real ones (the others are not in its description).
    std::vector<CoreParameter*> reportedParameters() const;
    /// Tells the host every reported parameter whose core value differs
    /// from what the host knows (message thread).
    void tellHostChangedValues();

    const bool underVst3;
    const bool underLv2;
    const bool underAax;

    juce::AudioPluginFormatManager formatManager;
    std::unique_ptr<juce::AudioPluginInstance> core;
    vst2::AEffect* effect = nullptr;
    juce::File loadedFrom;
    juce::String loadErrorText { " not loaded " };
    bool chunkFlag = false;

    int exposedCount = 0;
    std::vector<CoreParameter*> parameters; ///< owned by juce::AudioProcessor
    std::vector<bool> realParameter;        ///< per exposed index: named by the core
    CoreParameter* bypass = nullptr;

    bool mainInputMono = false;
    std::atomic<bool> ignoreHostValues { false };

    RecordBuffer record;
    std::unique_ptr<HostedCoreState> coreState;
    CustomPlayHead playHead;
    juce::AudioBuffer<float> scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdapterAudioProcessor)
};
} // namespace kelvor::adapter
