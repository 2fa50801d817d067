#include "adapter/AdapterAudioProcessor.h"

#include "adapter/AdapterAudioProcessorEditor.h"
#include "adapter/CoreLocation.h"
#include "adapter/HostKeyboard.h"
#include "adapter/HostedCoreState.h"
#include "core/model/VendorRequests.h"
#include "sys/Paths.h"

#include <algorithm>

// This processor deliberately uses JUCE's index-based parameter functions (see
// the header); they are marked deprecated in JUCE 7.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace kelvor::adapter
{
namespace
{
constexpr int kMaxAaxParameters = 19999;
constexpr size_t kRawNameCharacters = 26;
constexpr int kContinuousSteps = 2048;

juce::PluginDescription describeCore (const juce::File& file)
{
    juce::PluginDescription d;
    d.name = "KELVOR";
    d.descriptiveName = "KELVOR";
    d.pluginFormatName = "VST";
    d.category = "Synth";
    d.manufacturerName = "Tolvane";
    d.version = "1.0.0";
    d.fileOrIdentifier = file.getFullPathName();
    d.lastFileModTime = juce::Time();
    d.lastInfoUpdateTime = juce::Time();
    d.uniqueId = vst2::fourCC ("KlVr");
    d.deprecatedUid = vst2::fourCC ("KlVr");
    d.isInstrument = false;
    d.numInputChannels = 2;
    d.numOutputChannels = 2;
    d.hasSharedContainer = false;
    return d;
}

bool isRealName (const juce::String& name, bool allowTilde)
{
    return name.isNotEmpty() && ! name.startsWith ("-") && (allowTilde || ! name.startsWith ("~"));
}
} // namespace

// ---------------------------------------------------------------- construction

AdapterAudioProcessor::AdapterAudioProcessor() : AdapterAudioProcessor (Options {}) {}

AdapterAudioProcessor::AdapterAudioProcessor (Options options)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      underVst3 (wrapperType == wrapperType_VST3),
      underLv2 (wrapperType == wrapperType_LV2),
      underAax (wrapperType == wrapperType_AAX)
{
    formatManager.addFormat (new juce::VSTPluginFormat());

    const std::vector<juce::File> candidates =
        options.coreCandidates.empty() ? standardCoreCandidates() : options.coreCandidates;
    for (const juce::File& candidate : candidates)
        if (loadCore (candidate))
            break;

    if (core != nullptr)
        connectCore();

    ignoreHostValues = options.hostIsProTools.value_or (juce::PluginHostType().isProTools());
    updateMainInputMono();
}

AdapterAudioProcessor::~AdapterAudioProcessor()
{
    if (core != nullptr)
        core->removeListener (this);
    coreState.reset();
    core.reset();
}

std::vector<juce::File> AdapterAudioProcessor::standardCoreCandidates()
{
    // JUCE's texts and ours are UTF-8; paths are made from them at the file
    // system's edge (on Windows a plain std::string would be read in the ANSI
    // code page).
    const auto module = juce::File::getSpecialLocation (juce::File::currentApplicationFile).getFullPathName();
    std::vector<juce::File> files;
    for (const auto& path : CoreLocation::candidates (sys::pathFromUtf8 (module.toStdString()),
                                                      CoreLocation::readVstPathSetting()))
        if (path.is_absolute())
            files.emplace_back (juce::String::fromUTF8 (sys::utf8FromPath (path).c_str()));
    return files;
}

bool AdapterAudioProcessor::loadCore (const juce::File& candidate)
{
    juce::String error;
    auto instance = formatManager.createPluginInstance (describeCore (candidate), getSampleRate(), getBlockSize(), error);
    if (instance == nullptr)
    {
        loadErrorText = error.isNotEmpty() ? error : juce::String ("cannot load ") + candidate.getFullPathName();
        return false;
    }
    core = std::move (instance);
    loadedFrom = candidate;
    loadErrorText.clear();
    return true;
}

void AdapterAudioProcessor::connectCore()
{
    core->prepareToPlay (getSampleRate(), getBlockSize());
    core->setPlayConfigDetails (2, 2, getSampleRate(), getBlockSize());
    core->setPlayHead (&playHead);
    core->addListener (this);

    effect = effectRecordOf (*core);
    exposedCount = effect != nullptr ? std::max (effect->numParams, 0) : 0;
    if (underAax)
        exposedCount = std::min (exposedCount, kMaxAaxParameters);
    chunkFlag = effect != nullptr && (effect->flags & vst2::effFlagsProgramChunks) != 0;

    juce::StringArray coreNames;
    for (int i = 0; i < exposedCount; ++i)
        coreNames.add (coreParameterText (*effect, vst2::effGetParamName, i));
    const juce::StringArray names = exposedParameterNames (coreNames);
    const auto accepts = [this] { return ! ignoresHostParameterValues(); };
    for (int i = 0; i < exposedCount; ++i)
    {
        // Which parameters have exactly two values is asked of the core once,
        // here, before audio runs: the test moves the parameter through eight values.
        const bool real = isRealName (coreNames[i], underAax);
        const bool twoValued = hasTwoValues (i);
        CoreParameter::Traits traits;
        traits.name = names[i];
        traits.defaultValue = coreDefaultValue (i);
        traits.numSteps = twoValued ? 2 : kContinuousSteps;
        traits.discrete = real && twoValued;
        traits.automatable = real && core->getHostedParameter (i) != nullptr && core->getHostedParameter (i)->isAutomatable();
        auto parameter = std::make_unique<CoreParameter> (*effect, i, std::move (traits), accepts);
        parameters.push_back (parameter.get());
        realParameter.push_back (real);
        addParameter (parameter.release());
    }
    // The test moved values away from the loaded program and back; selecting the
    // program again leaves the core as freshly loaded (not marked modified).
    if (effect != nullptr && exposedCount > 0)
        effect->dispatcher (effect, vst2::effSetProgram, 0, core->getCurrentProgram(), nullptr, 0.0f);
    // The host reads the starting values itself.
    for (CoreParameter* parameter : parameters)
        parameter->hostKnowsCurrent();

    // The core names its bypass switch; a core that does not answer gets the
    // wrapper's own bypass.
    if (effect != nullptr)
        if (const auto slot = (int) effect->dispatcher (effect, vst2::effVendorSpecific, vendor::kBypassSlot, 0, nullptr, 0.0f); slot > 0)
            bypass = parameterAt (slot);

    coreState = std::make_unique<HostedCoreState> (*core, effect, [this] (int program) { setCurrentProgram (program); });
    loadRecordFromCore (*coreState, record);
}

juce::StringArray AdapterAudioProcessor::exposedParameterNames (const juce::StringArray& coreNames) const
{
    juce::StringArray names;
    int realCount = 0, hiddenCount = 0;
    for (int i = 0; i < coreNames.size(); ++i)
    {
        const juce::String& name = coreNames[i];
        const bool real = isRealName (name, underAax);
        if (underVst3 || underLv2)
        {
            names.add (real ? name : "internal_" + juce::String (i));
        }
        else if (underAax)
        {
            const juce::String rawName = name.substring (0, (int) kRawNameCharacters);
            const int number = real ? ++realCount : ++hiddenCount;
            const juce::String prefix = juce::String (number).paddedLeft ('0', 4) + " ";
            names.add (real ? prefix + rawName : prefix);
        }
        else
        {
            names.add (name);
        }
    }
    return names;
}

bool AdapterAudioProcessor::hasTwoValues (int index)
{
    // Eight settings 0, 0.125 ... 0.875 through the core's setParameter; count
    // how often the core's display text changes (the first against empty text).
    const float remembered = effect->getParameter (effect, index);
    juce::String previous;
    int changes = 0;
    for (int step = 0; step < 8; ++step)
    {
        effect->setParameter (effect, index, (float) step * 0.125f);
        const juce::String text = coreParameterText (*effect, vst2::effGetParamDisplay, index);
        if (text != previous)
            ++changes;
        previous = text;
    }
    effect->setParameter (effect, index, remembered);
    return changes == 2;
}

float AdapterAudioProcessor::coreDefaultValue (int index)
{
    // KELVOR's core tells its real defaults; VST 2 itself has no way to, so
    // for another effect JUCE's hosting has only its own guess.
    float value = 0.0f;
    if (effect->dispatcher (effect, vst2::effVendorSpecific, vendor::kDefaultValue, index, &value, 0.0f) != 0)
        return value;
    if (auto* p = core->getHostedParameter (index))
        return p->getDefaultValue();
    return 0.0f;
}

StateLayout AdapterAudioProcessor::stateLayout() const noexcept
{
    if (underAax)
        return StateLayout::aax;
    return underVst3 ? StateLayout::vst3 : StateLayout::other;
}

void AdapterAudioProcessor::updateMainInputMono()
{
    mainInputMono = getBusCount (true) > 0 && getChannelLayoutOfBus (true, 0) == juce::AudioChannelSet::mono();
}

// ---------------------------------------------------------------- audio

const juce::String AdapterAudioProcessor::getName() const { return "KELVOR"; }

juce::StringArray AdapterAudioProcessor::getAlternateDisplayNames() const { return { "KELVOR" }; }

void AdapterAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    if (core != nullptr)
        core->prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
    updateMainInputMono();
    // The scratch buffer is sized here so that processBlock does not allocate
    // for blocks up to the announced size.
    scratch.setSize (std::max (4, getTotalNumOutputChannels()), std::max (maximumExpectedSamplesPerBlock, 1));

    // An LV2 host learns the values only from the plug-in's messages (JUCE's
    // wrapper answers no patch:Get): announce them once the wrapper listens.
    if (underLv2)
        for (CoreParameter* parameter : reportedParameters())
        {
            parameter->hostKnowsCurrent();
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
        }
}

void AdapterAudioProcessor::releaseResources() {}

bool AdapterAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The core has two inputs and two outputs: a mono input feeds both.
    if (layouts.inputBuses.size() != 1 || layouts.outputBuses.size() != 1)
        return false;
    const juce::AudioChannelSet in = layouts.getMainInputChannelSet();
    return (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo())
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void AdapterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    playHead.updateForBlock();

    const int numSamples = buffer.getNumSamples();
    const int inputs = std::min (getTotalNumInputChannels(), buffer.getNumChannels());
    const int outputs = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());

    scratch.setSize (std::max (4, getTotalNumOutputChannels()), numSamples, false, false, true);
    scratch.clear();
    if (inputs > 0)
    {
        scratch.copyFrom (0, 0, buffer, 0, 0, numSamples);
        // A mono main input (or a single input channel) feeds both core inputs.
        const int second = (mainInputMono || inputs < 2) ? 0 : 1;
        scratch.copyFrom (1, 0, buffer, second, 0, numSamples);
    }

    if (core != nullptr)
        core->processBlock (scratch, midiMessages);

    for (int ch = 0; ch < outputs; ++ch)
        buffer.copyFrom (ch, 0, scratch, ch, 0, numSamples);
}

juce::AudioProcessorEditor* AdapterAudioProcessor::createEditor()
{
    if (core == nullptr)
        return new AdapterAudioProcessorEditor (*this);

    auto* editor = core->createEditorIfNeeded();
    if (editor != nullptr)
    {
        editor->setResizable (false, false);
        // In a host's window the host keeps its keys (the standalone app's window has no host around it).
        if (wrapperType != wrapperType_Standalone)
            leaveKeysToHost (*editor);
    }
    return editor;
}

void AdapterAudioProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead) { playHead.setHostPlayHead (newPlayHead); }

juce::AudioProcessorParameter* AdapterAudioProcessor::getBypassParameter() const
{
    // JUCE's LV2 wrapper sets the bypass parameter from the host's "enabled"
    // port before every block, which would undo the core's "Bypass On" as
    // soon as the user or a preset switched it. Under LV2 the switch stays the
    // core's own parameter, and the host's bypass goes around the core.
    return underLv2 ? nullptr : bypass;
}

juce::int32 AdapterAudioProcessor::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                                   const juce::AudioChannelSet& mainOutputLayout,
                                                                   bool idForAudioSuite) const
{
    if (idForAudioSuite)
        return vst2::fourCC ("Vras");
    if (mainInputLayout == juce::AudioChannelSet::mono() && mainOutputLayout == juce::AudioChannelSet::stereo())
        return vst2::fourCC ("Vrms");
    return vst2::fourCC ("Vrst");
}

// ---------------------------------------------------------------- programs

int AdapterAudioProcessor::getNumPrograms() { return core != nullptr ? core->getNumPrograms() : 1; }

int AdapterAudioProcessor::getCurrentProgram() { return core != nullptr ? core->getCurrentProgram() : 0; }

void AdapterAudioProcessor::setCurrentProgram (int index)
{
    if (core != nullptr)
        core->setCurrentProgram (index);
}

const juce::String AdapterAudioProcessor::getProgramName (int)
{
    // The core has a single program: its current one, whatever index is asked.
    // Hosts list programs by name; one without a name cannot be listed.
    const juce::String name = core != nullptr ? core->getProgramName (core->getCurrentProgram()) : juce::String();
    return name.isNotEmpty() ? name : juce::String (kProgramNameWithoutCore);
}

void AdapterAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (core != nullptr)
        core->changeProgramName (index, newName);
}

// ---------------------------------------------------------------- state

void AdapterAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (coreState == nullptr)
        return;
    const std::vector<uint8_t> block = writeState (stateLayout(), *coreState, record);
    destData.append (block.data(), block.size());
}

void AdapterAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The first restore under AAX ends the period in which Pro Tools' values are ignored.
    if (underAax)
        ignoreHostValues.store (false, std::memory_order_release);
    if (coreState == nullptr || data == nullptr || sizeInBytes <= 0)
        return;
    readState (stateLayout(), static_cast<const uint8_t*> (data), (size_t) sizeInBytes, *coreState, record);

    // An LV2 host learns parameter values only from the plug-in's messages,
    // which JUCE's LV2 wrapper sends for parameters whose listeners were told
    // of a change; without this, a restored session would show the host the
    // values from before the restore. A VST3 host reads them after its
    // setState itself.
    for (CoreParameter* parameter : reportedParameters())
    {
        parameter->hostKnowsCurrent();
        if (underLv2)
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
    }
}

std::vector<CoreParameter*> AdapterAudioProcessor::reportedParameters() const
{
    std::vector<CoreParameter*> reported;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (! underLv2 || realParameter[i])
            reported.push_back (parameters[i]);
    return reported;
}

void AdapterAudioProcessor::tellHostChangedValues()
{
    for (CoreParameter* parameter : reportedParameters())
        parameter->tellHostIfChanged();
}

// ---------------------------------------------------------------- parameters

int AdapterAudioProcessor::getNumParameters() { return exposedCount; }

const juce::String AdapterAudioProcessor::getParameterName (int index)
{
    auto* p = parameterAt (index);
    return p != nullptr ? p->getName (1024) : juce::String();
}

juce::String AdapterAudioProcessor::getParameterName (int index, int maximumStringLength)
{
    return getParameterName (index).substring (0, maximumStringLength);
}

juce::String AdapterAudioProcessor::getParameterID (int index)
{
    auto* p = parameterAt (index);
    return p != nullptr ? p->paramID : juce::String();
}

float AdapterAudioProcessor::getParameter (int index)
{
    auto* p = parameterAt (index);
    return p != nullptr ? p->getValue() : 0.0f;
}

const juce::String AdapterAudioProcessor::getParameterText (int index)
{
    auto* p = parameterAt (index);
    return p != nullptr ? p->getCurrentValueAsText() : juce::String();
}

juce::String AdapterAudioProcessor::getParameterText (int index, int maximumStringLength)
{
    return getParameterText (index).substring (0, maximumStringLength);
}

int AdapterAudioProcessor::getParameterNumSteps (int index)
{
    auto* p = parameterAt (index);
    return p != nullptr ? p->getNumSteps() : kContinuousSteps;
}

bool AdapterAudioProcessor::isParameterDiscrete (int index) const
{
    auto* p = parameterAt (index);
    return p != nullptr && p->isDiscrete();
}

float AdapterAudioProcessor::getParameterDefaultValue (int index)
{
    auto* p = parameterAt (index);
    return p != nullptr ? p->getDefaultValue() : 0.5f;
}

juce::String AdapterAudioProcessor::getParameterLabel (int index) const
{
    auto* p = parameterAt (index);
    return p != nullptr ? p->getLabel() : juce::String();
}

void AdapterAudioProcessor::setParameter (int index, float newValue)
{
    if (auto* p = parameterAt (index))
        p->setValue (newValue);
}

bool AdapterAudioProcessor::isParameterAutomatable (int index) const
{
    auto* p = parameterAt (index);
    return p != nullptr && p->isAutomatable();
}

// ---------------------------------------------------------------- changes from the core

void AdapterAudioProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    // The core holds the value already (its automation): the host is only told.
    auto* p = parameterAt (index);
    if (p == nullptr || (underLv2 && ! realParameter[(size_t) index]))
        return;
    p->hostKnows (newValue);
    p->sendValueChangedMessageToListeners (newValue);
}

void AdapterAudioProcessor::audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails& details)
{
    // The core's display update (JUCE's hosting delivers it on the message
    // thread): it changed values itself — a preset load, a revert, a MIDI
    // program change — and every value the host does not know yet is passed on.
    tellHostChangedValues();
    updateHostDisplay (details);
}

void AdapterAudioProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (auto* p = parameterAt (index))
        p->beginChangeGesture();
}

void AdapterAudioProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (auto* p = parameterAt (index))
        p->endChangeGesture();
}
} // namespace kelvor::adapter

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// The plug-in wrappers' factory.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new kelvor::adapter::AdapterAudioProcessor();
}
