#include "core/engine/APlugin.h"

#include "core/engine/AudioPathConstants.h"
#include "core/model/VendorRequests.h"
#include "core/presets/LibraryNames.h"

#include "sys/Clock.h"
#include "vst2/EditorBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace kelvor
{
namespace
{
constexpr vst2::VstInt32 kNumPrograms = 1;
constexpr vst2::VstInt32 kStCA = 0x73744341; // "stCA": the host's wheel message...
constexpr vst2::VstInt32 kWhee = 0x57686565; // ..."Whee"
constexpr int kHostStringSize = 256;         // generous: hosts write up to 64 bytes
constexpr float kNudgeStep = 0.01f;          // one wheel notch or Increase/Decrease of a continuous slot

const char* const kCanDo[] = { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "plugAsChannelInsert",
                               "1in1out", "1in2out", "2in2out" };
} // namespace

APlugin::APlugin (vst2::audioMasterCallback hostCallback, Options options)
    : vst2::Effect (hostCallback, kNumPrograms, kNumParams),
      dialogService (options.dialogs ? std::move (options.dialogs) : std::make_unique<sys::HeadlessDialogs>()),
      settings (options.configDir.empty() ? SettingsStore() : SettingsStore (options.configDir)),
      random (sys::tickMillis())
{
    isSynth (false);
    setNumInputs (2);
    setNumOutputs (2);
    canProcessReplacing (true);

    char vendor[kHostStringSize] = {}, product[kHostStringSize] = {};
    getHostVendorString (vendor);
    getHostProductString (product);
    vendor[kHostStringSize - 1] = product[kHostStringSize - 1] = 0;
    host = HostClass::fromHostStrings (vendor, product);
    programsAreChunks (host.usesChunks());
    setUniqueID (identity::kUniqueId);

    startup = settings.startUp();
    controllers.load (startup.controllerMap);
    mirror = std::make_unique<SettingsMirror> (settings);
    storeRelaxed (midiChannelFilter, startup.midiChannel);

    startLibrary (std::move (options.openFolder));

    // The chunk and staging images start as copies of the program.
    for (ProgramRecord* image : { &chunkImages.bank, &chunkImages.preset, &chunkImages.scratch })
        *image = values.programSnapshot();

    reselectProgram();
    report.heardAll (*this);
}

APlugin::~APlugin() = default;

// ---------------------------------------------------------------- audio

void APlugin::setSampleRate (float sr)
{
    if (std::fabs (getSampleRate() - sr) < 1e-5f)
        return;
    const float rate = sr >= 100.0f ? sr : 100.0f;
    vst2::Effect::setSampleRate (rate);
    processor.setSampleRate (rate);
}

void APlugin::processReplacing (float** inputs, float** outputs, vst2::VstInt32 sampleFrames)
{
    if (midiChannelRereadPending.exchange (false, std::memory_order_acquire))
        readMidiChannel();
    processor.process (inputs, outputs, sampleFrames);
}

void APlugin::process (float**, float** outputs, vst2::VstInt32 sampleFrames)
{
    // The legacy accumulating call: MIDI is serviced sample by sample as in
    // processReplacing, the outputs are silent.
    if (outputs == nullptr)
        return;
    midiPool.limitToBlock (sampleFrames);
    for (vst2::VstInt32 i = 0; i < sampleFrames; ++i)
    {
        if (midiPool.queued() > 0)
            midiPool.serviceSample ([this] (const vst2::VstMidiEvent& e) { serviceMidiEvent (e); });
        outputs[0][i] = 0.0f;
        outputs[1][i] = 0.0f;
    }
}

void APlugin::resetEverything() noexcept
{
    processor.requestRuntimeReset();
    midiChannelRereadPending.store (true, std::memory_order_release);
}

void APlugin::blockStarts() noexcept
{
    // Deferred preset loads run here, between two blocks, unless a program
    // switch is under way on another thread.
    if (! loadRelaxed (loadingGuard))
        serviceDeferredLoads();
}

void APlugin::housekeepingMark() noexcept
{
    if (loadRelaxed (pendingBankChange))
    {
        storeRelaxed (pendingBankChange, false);
        applyBankChange (loadRelaxed (pendingBankFolder));
    }
    if (loadRelaxed (editorRefreshPending))
    {
        storeRelaxed (editorRefreshPending, false);
        if (editorVisible() && ! editorRefreshRunning.exchange (true))
        {
            editorLink->refreshControls();
            storeRelaxed (editorRefreshRunning, false);
        }
    }
}

// ---------------------------------------------------------------- parameters

float APlugin::valueOf (int index) const noexcept
{
    return values.value (index);
}

void APlugin::applyParameter (int index, float value)
{
    if (! ParameterValues::isSlot (index))
        return;
    const float v = values.set (index, value);
    if (editorVisible())
        editorLink->setParameter (index, v);
}

void APlugin::setParameter (vst2::VstInt32 index, float value)
{
    if (! ParameterValues::isSlot (index))
        return;
    applyParameter (index, value);
    // The user's changes (editor, menus, typed values) are also automation;
    // a MIDI-mapped controller, on the audio thread, only updates the display.
    reportOwnChange (! onAudioThread());
}

void APlugin::setParameterAutomated (vst2::VstInt32 index, float value)
{
    if (! ParameterValues::isSlot (index))
        return;
    applyParameter (index, value);
    const float v = valueOf (index);
    report.heard (index, v);
    callHost (vst2::audioMasterAutomate, index, 0, nullptr, v);
}

void APlugin::setParameterByHost (vst2::VstInt32 index, float value)
{
    if (! ParameterValues::isSlot (index))
        return;
    const float before = valueOf (index);
    applyParameter (index, value);
    const float v = valueOf (index);
    report.heard (index, v);
    // A host that keeps the state as parameter values restores it by setting
    // them: a new preset or folder name means a restored state.
    const bool nameSlot = (index >= kPresetNameFirstSlot && index < kPresetNameFirstSlot + kPresetNameSlots)
                          || (index >= kFolderNameFirstSlot && index < kFolderNameFirstSlot + kFolderNameSlots);
    if (nameSlot && v != before)
        restoredStatePending.store (true, std::memory_order_release);
}

float APlugin::getParameter (vst2::VstInt32 index)
{
    return valueOf (index);
}

void APlugin::setStep (int index, int step)
{
    const ParameterDescriptor& d = descriptorOf (index);
    if (index < 0 || index >= kNumParams || d.stepCount <= 0)
        return;
    const int s = step < 0 ? 0 : (step > d.stepCount - 1 ? d.stepCount - 1 : step);
    setParameterAutomated (index, ((float) s + 0.1f) / d.stepScale);
}

void APlugin::setToDefault (int index)
{
    if (index < 0 || index >= kNumParams)
        return;
    setParameterAutomated (index, descriptorOf (index).defaultValue);
}

void APlugin::nudgeParameter (int index, int delta)
{
    if (index < 0 || index >= kNumParams)
        return;
    const ParameterDescriptor& d = descriptorOf (index);
    if (d.stepCount <= 0)
    {
        if (d.isSwitch)
        {
            if (delta < 0)
                switchOff (index);
            else
                switchOn (index);
        }
        else
            setParameter (index, ParameterValues::clamp01 (values.current (index) + (float) delta * kNudgeStep));
        return;
    }
    int s = stepIndex (index) + delta;
    if (s < 0)
        s = 0;
    if (s > d.stepCount - 1)
        s = d.stepCount - 1;
    setParameter (index, ((float) s + 0.1f) / d.stepScale);
    if (index == slot::restPosition)
        startSpring();
}

std::string APlugin::decodeText (int firstSlot, int count, TextPlace source) const
{
    return values.decodeText (firstSlot, count, source);
}

void APlugin::encodeText (const std::string& text, int firstSlot, int count, TextPlace target)
{
    values.encodeText (text, firstSlot, count, target);
}

std::string APlugin::programPresetName() const
{
    return decodeText (kPresetNameFirstSlot, kPresetNameSlots, TextPlace::programRecord);
}

bool APlugin::isPresetName (const std::string& name) noexcept
{
    return ! name.empty() && name != library::kUnknownPreset;
}

bool APlugin::hasPresetName() const
{
    return isPresetName (programPresetName());
}

bool APlugin::editorVisible() const noexcept
{
    return editorLink != nullptr && loadRelaxed (editorReady) && ! loadRelaxed (editorBuilding) && editorLink->isOpen();
}

void APlugin::askParameterValue (int index)
{
    if (index < 0 || index >= kNumParams)
        return;
    const auto rule = typedValueRule (index, valueOf (index));
    if (! rule)
        return;
    const std::string answer = dialogService->textInput (std::string (parameterName (index)), rule->prompt, rule->initialText);
    if (answer.empty() || answer == rule->initialText)
        return; // cancelled, or left as it was ("On" stays on)
    // An answer without a number is refused: "abc" must not set the value of 0.
    const auto v = typedAnswerHasNumber (answer) ? typedValueToNormalized (index, answer) : std::nullopt;
    if (! v)
    {
        dialogService->messageBox ("\"" + answer + "\" is not a number.\n" + std::string (parameterName (index)) + ": " + rule->prompt,
                                   sys::Buttons::ok);
        return;
    }
    setParameter (index, *v);
}

// ---------------------------------------------------------------- texts

void APlugin::getParameterName (vst2::VstInt32 index, char* text)
{
    vst2::copyString (text, (index >= 0 && index < kNumParams) ? parameterName (index).data() : "", kProgramNameSize);
}

void APlugin::getParameterDisplay (vst2::VstInt32 index, char* text)
{
    formatParameterDisplay (index, *this, text, kProgramNameSize);
}

void APlugin::getParameterLabel (vst2::VstInt32, char* text)
{
    vst2::copyString (text, kParameterLabel.data(), kProgramNameSize);
}

// ---------------------------------------------------------------- program

void APlugin::setProgram (vst2::VstInt32 p)
{
    if (p != 0 || loadRelaxed (editorBuilding))
        return;
    // The host's choice wins over every preset load requested before it.
    dropRequestedLoads();
    reselectProgram();
    // The host chose the program: it reads the values itself.
    report.heardAll (*this);
}

void APlugin::reselectProgram()
{
    if (! loadRelaxed (editorBuilding))
        selectProgramRecord();
}

void APlugin::selectProgramRecord()
{
    // The current program is 0 from construction on and nothing else can
    // make it another (setProgram ignores every other index); it is not
    // written here, where any thread may select the program.
    storeRelaxed (loadingGuard, true);

    values.selectProgram();
    controllers.resetPickup (values.programSlots());
    for (int i = 0; i < kNumParams; ++i)
        applyParameter (i, values.programValue (i));

    recordRecentPreset();
    processor.resetToProgram();
    readMidiChannel();
    stopSpring();

    storeRelaxed (loadingGuard, false);
    requestEditorRefresh();
}

std::string APlugin::programNameForHost() const
{
    // Hosts list the program by this name, and a program without a name is
    // one a host or validator cannot list: a program without a preset name
    // (no library, a host state without one) gets the library's name for an
    // unnamed preset.
    const std::string text = programPresetName();
    return isPresetName (text) ? text : std::string (library::kUnknownPresetFileName);
}

void APlugin::getProgramName (char* name)
{
    vst2::copyString (name, programNameForHost().c_str(), kPresetNameSlots);
}

bool APlugin::getProgramNameIndexed (vst2::VstInt32, vst2::VstInt32 index, char* text)
{
    if (index != 0)
        return false;
    vst2::copyString (text, programNameForHost().c_str(), kPresetNameSlots);
    return true;
}

// ---------------------------------------------------------------- host queries

std::string APlugin::hostProduct() const
{
    char product[kHostStringSize] = {};
    getHostProductString (product);
    product[kHostStringSize - 1] = 0;
    return product;
}

bool APlugin::beginEdit (vst2::VstInt32 index)
{
    if (editorLink != nullptr)
        editorLink->setEditedControl (index);
    return vst2::Effect::beginEdit (index);
}

bool APlugin::endEdit (vst2::VstInt32 index)
{
    if (editorLink != nullptr)
        editorLink->setEditedControl (-1);
    return vst2::Effect::endEdit (index);
}

bool APlugin::getInputProperties (vst2::VstInt32 index, vst2::VstPinProperties* properties)
{
    if (index < 0 || index > 1)
        return false;
    if (index == 0)
        std::snprintf (properties->label, sizeof (properties->label), "In %d + %d", 1, 2);
    properties->flags = vst2::kVstPinIsActive | vst2::kVstPinIsStereo;
    return true;
}

bool APlugin::getOutputProperties (vst2::VstInt32 index, vst2::VstPinProperties* properties)
{
    if (index < 0 || index > 1)
        return false;
    std::snprintf (properties->label, sizeof (properties->label), "%s %d", identity::kEffectName, (int) index + 1);
    properties->flags = vst2::kVstPinIsActive | vst2::kVstPinIsStereo;
    return true;
}

bool APlugin::getEffectName (char* name)
{
    vst2::copyString (name, identity::kEffectName, vst2::kVstMaxEffectNameLen);
    return true;
}

bool APlugin::getVendorString (char* text)
{
    vst2::copyString (text, identity::kVendor, vst2::kVstMaxVendorStrLen);
    return true;
}

bool APlugin::getProductString (char* text)
{
    vst2::copyString (text, identity::kProduct, vst2::kVstMaxProductStrLen);
    return true;
}

vst2::VstIntPtr APlugin::vendorSpecific (vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr, float opt)
{
    if (index == kStCA && value == kWhee && editorLink != nullptr)
        return editorLink->onWheel (opt) ? 1 : 0;
    if (index == vendor::kBypassSlot)
        return slot::bypass;
    return answerVendorRequest (index, value, ptr, opt) ? 1 : 0;
}

bool APlugin::answerVendorRequest (vst2::VstInt32 code, vst2::VstIntPtr value, void* ptr, float opt) const
{
    if (ptr == nullptr || value < 0 || value >= kNumParams)
        return false;
    const int index = (int) value;
    switch (code)
    {
        case vendor::kDefaultValue:
            *static_cast<float*> (ptr) = descriptorOf (index).defaultValue;
            return true;
        case vendor::kValueText:
        {
            // The slot at the asked value, every other slot as it is (some
            // texts depend on other slots).
            struct AtValue final : ValueSource
            {
                const ValueSource& current;
                int slot;
                float v;
                AtValue (const ValueSource& c, int s, float x) : current (c), slot (s), v (x) {}
                float valueOf (int i) const noexcept override { return i == slot ? v : current.valueOf (i); }
            } source (*this, index, ParameterValues::clamp01 (opt));
            formatParameterDisplay (index, source, static_cast<char*> (ptr), vendor::kTextBytes);
            return true;
        }
        case vendor::kTextToValue:
        {
            auto& request = *static_cast<vendor::TextToValue*> (ptr);
            if (request.text == nullptr || ! typedValueRule (index, valueOf (index)))
                return false;
            const auto v = typedValueToNormalized (index, request.text);
            if (! v)
                return false;
            request.value = *v;
            return true;
        }
        default:
            return false;
    }
}

vst2::VstInt32 APlugin::canDo (char* text)
{
    for (const char* c : kCanDo)
        if (std::strcmp (text, c) == 0)
            return 1;
    return 0;
}

// ---------------------------------------------------------------- state chunk

vst2::VstInt32 APlugin::getChunk (void** data, bool isPreset)
{
    const ChunkImage which = chunkPolicyFor (host).get (isPreset);
    if (which == ChunkImage::none || data == nullptr)
        return 0;
    ProgramRecord& image = chunkImages.of (which);
    for (int i = 0; i < kNumParams; ++i)
        image.values[(size_t) i] = values.programValue (i);
    // The name up to and including its terminator; the bytes after it keep
    // what they held.
    const size_t length = strnlen (values.programName(), kProgramNameSize - 1);
    std::memcpy (image.name, values.programName(), length);
    image.name[length] = 0;
    *data = &image;
    return (vst2::VstInt32) kChunkSize;
}

vst2::VstInt32 APlugin::setChunk (void* data, vst2::VstInt32 byteSize, bool isPreset)
{
    // Always 1: the host sees its state accepted even when this host class
    // exchanges no chunk or the data is short (then nothing changes).
    const ChunkImage which = chunkPolicyFor (host).set (isPreset);
    if (which == ChunkImage::none || byteSize < 0)
        return 1;
    ProgramRecord& image = chunkImages.of (which);
    if (! readChunk (data, (size_t) byteSize, image))
        return 1;
    // The host's state wins over every preset load requested before it.
    dropRequestedLoads();
    values.setProgramRecord (image);
    reselectProgram();
    // The host restored these values and knows them; the reference of
    // "Revert to Original" is looked up at the next idle.
    report.heardAll (*this);
    restoredStatePending.store (true, std::memory_order_release);
    return 1;
}

// ---------------------------------------------------------------- reporting to the host

void APlugin::open()
{
    // Changes made on the audio thread (preset loads, MIDI) are reported from
    // the host's idle calls, also while no editor is open.
    callHost (vst2::audioMasterNeedIdle);
}

bool APlugin::idle()
{
    if (restoredStatePending.exchange (false, std::memory_order_acq_rel) && ! adoptRestoredReference())
        restoredStatePending.store (true, std::memory_order_release);
    report.service (
        *this,
        [this] (int index, float v, bool automate) {
            // Automation only for the audio parameters; the text slots and
            // the slots without function reach the host through its display
            // update (hosts read every value again).
            if (automate && index >= slot::volume && index <= slot::lastAudio)
                callHost (vst2::audioMasterAutomate, index, 0, nullptr, v);
        },
        [this] { callHost (vst2::audioMasterUpdateDisplay); });
    return true;
}

bool APlugin::adoptRestoredReference()
{
    std::optional<ProgramRecord> stored;
    const std::string preset = programPresetName();
    const std::string folder = decodeText (kFolderNameFirstSlot, kFolderNameSlots, TextPlace::programRecord);
    if (library && isPresetName (preset) && ! folder.empty())
    {
        PresetLibrary::Session look = library->tryLook();
        if (! look.ownsLibrary())
            return false;
        ProgramRecord record;
        if (look.store.presetFiles().read (look.store.presetPath (folder, preset), folder, preset, record, false))
            stored = record;
    }
    values.adoptReference (stored ? &stored->values : nullptr);
    requestEditorRefresh();
    return true;
}

// ---------------------------------------------------------------- editor

void APlugin::attachEditor (EditorLink* link, vst2::EditorBase* editorBase)
{
    editorLink = link;
    setEditor (editorBase);
}
} // namespace kelvor
