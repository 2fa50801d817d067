#include "core/engine/APlugin.h"

#include "sys/Clock.h"
#include "vst2/EditorBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kelvor
{
namespace
{
constexpr vst2::VstInt32 kNumPrograms = 1;
constexpr vst2::VstInt32 kStCA = 0x73744341; // "stCA": the host's wheel message...
constexpr vst2::VstInt32 kWhee = 0x57686565; // ..."Whee"
constexpr int kHostStringSize = 256;         // generous: hosts write up to 64 bytes

float clamp01 (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

const char* const kCanDo[] = { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "plugAsChannelInsert",
                               "1in1out", "1in2out", "2in2out" };
} // namespace

APlugin::APlugin (vst2::audioMasterCallback hostCallback, Options options)
    : vst2::Effect (hostCallback, kNumPrograms, kNumParams),
      dialogService (options.dialogs ? std::move (options.dialogs) : sys::makeDesktopDialogs()),
      settings (options.configDir.empty() ? SettingsStore() : SettingsStore (options.configDir)),
      random (sys::tickMillis())
{
    // The program starts from the default values of every slot.
    for (int i = 0; i < kNumParams; ++i)
        program.values[(size_t) i] = descriptorOf (i).defaultValue;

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

    lastValues.fill (-1.0f);
    startup = settings.startUp();
    for (size_t n = 0; n < controllerMap.size(); ++n)
        storeRelaxed (controllerMap[n], startup.controllerMap[n]);
    mirror = std::make_unique<SettingsMirror> (settings);
    storeRelaxed (midiChannelFilter, startup.midiChannel);

    setProgram (0);
}

APlugin::~APlugin() = default;

// ---------------------------------------------------------------- parameters

float APlugin::valueOf (int index) const noexcept
{
    return (index >= 0 && index < kNumParams) ? clamp01 (loadSlot (current[(size_t) index])) : 0.0f;
}

float APlugin::programValue (int index) const noexcept
{
    return (index >= 0 && index < kNumParams) ? loadSlot (program.values[(size_t) index]) : 0.0f;
}

ProgramRecord APlugin::programSnapshot() const
{
    ProgramRecord copy;
    for (int i = 0; i < kNumParams; ++i)
        copy.values[(size_t) i] = loadSlot (program.values[(size_t) i]);
    std::memcpy (copy.name, program.name, sizeof (copy.name));
    return copy;
}

void APlugin::setParameter (vst2::VstInt32 index, float value)
{
    if (index < 0 || index >= kNumParams)
        return;
    const auto i = (size_t) index;
    float v = clamp01 (value);
    if (descriptorOf (index).isSwitch)
        v = v < 0.5f ? 0.0f : 1.0f;
    storeSlot (current[i], v);
    storeSlot (program.values[i], v);
    storeSlot (editCopy[i], v);
    if (std::fabs (v - loadSlot (lastValues[i])) > 1e-5f)
    {
        storeSlot (lastValues[i], v);
        if (std::fabs (v - loadSlot (reference[i])) > 1e-5f)
            storeRelaxed (modified, true);
    }
    if (editorVisible())
        editorLink->setParameter (index, v);
}

float APlugin::getParameter (vst2::VstInt32 index)
{
    return valueOf (index);
}

bool APlugin::isOn (int index) const noexcept
{
    if (index < 0 || index >= kNumParams)
        return false;
    return loadSlot (current[(size_t) index]) >= 0.5f;
}

int APlugin::stepIndex (int index) const noexcept
{
    if (index < 0 || index >= kNumParams)
        return 0;
    return stepIndexOf (descriptorOf (index), loadSlot (current[(size_t) index]));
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
            setParameter (index, clamp01 (loadSlot (current[(size_t) index]) + (float) delta * 0.01f));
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
    if (firstSlot < 0 || count <= 0 || firstSlot + count > kNumParams)
        return {};
    float slots[kNumParams];
    const float* from = source == TextPlace::currentValues ? current.data() : program.values.data();
    for (int i = firstSlot; i < firstSlot + count; ++i)
        slots[i] = loadSlot (from[i]);
    return kelvor::decodeText (slots, firstSlot, count);
}

void APlugin::encodeText (const std::string& text, int firstSlot, int count, TextPlace target)
{
    if (firstSlot < 0 || count <= 0 || firstSlot + count > kNumParams)
        return;
    float slots[kNumParams];
    kelvor::encodeText (text, slots, firstSlot, count);
    float* to = target == TextPlace::currentValues ? current.data() : program.values.data();
    for (int i = firstSlot; i < firstSlot + count; ++i)
        storeSlot (to[i], slots[i]);
}

bool APlugin::hasPresetName() const
{
    const std::string name = decodeText (kPresetNameFirstSlot, kPresetNameSlots, TextPlace::programRecord);
    return ! name.empty() && name != "UNKNOWN_PRESET";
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
    if (const auto v = typedValueToNormalized (index, answer))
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

void APlugin::applySlot (int index, float v) noexcept
{
    storeSlot (current[(size_t) index], v);
    storeSlot (editCopy[(size_t) index], v);
}

void APlugin::setProgram (vst2::VstInt32 p)
{
    if (p != 0 || loadRelaxed (editorBuilding))
        return;
    curProgram = 0;
    storeRelaxed (loadingGuard, true);
    storeRelaxed (modified, false);

    for (int i = 0; i < kNumParams; ++i)
    {
        const auto s = (size_t) i;
        float v = loadSlot (program.values[s]);
        if (descriptorOf (i).isSwitch)
        {
            v = v < 0.5f ? 0.0f : 1.0f;
            storeSlot (program.values[s], v);
        }
        applySlot (i, v);
        storeSlot (lastValues[s], v);
        storeSlot (reference[s], v);
        storeSlot (pickupReference[s], v);
        storeRelaxed (latched[s], false);
    }
    for (int i = 0; i < kNumParams; ++i)
        setParameter (i, loadSlot (program.values[(size_t) i]));

    resetAudioStateToProgram();
    readMidiChannel();
    stopSpring();

    storeRelaxed (loadingGuard, false);
    requestEditorRefresh();
}

void APlugin::resetAudioStateToProgram() noexcept
{
    // The audio state follows the new values without glide.
    const float p3 = clamp01 (loadSlot (program.values[slot::disruptAmount]));
    smoothedVolume = loadSlot (program.values[slot::volume]);
    leftGain = clamp01 (2.0f - 2.0f * p3);
    rightGain = clamp01 (2.0f * p3);
    smoothedLazyPhase = loadSlot (program.values[slot::lazyPhase]);
    smoothedDopplerAmount = loadSlot (program.values[slot::dopplerAmount]);
    quantizedPanValue = 2.0f * p3 - 1.0f;
    springPosition = p3;
    transportState = -1;
}

void APlugin::readMidiChannel() noexcept
{
    storeRelaxed (midiChannelFilter, mirror->midiChannel());
}

void APlugin::getProgramName (char* name)
{
    const std::string text = hasPresetName() ? decodeText (kPresetNameFirstSlot, kPresetNameSlots, TextPlace::programRecord) : "";
    vst2::copyString (name, text.c_str(), kPresetNameSlots);
}

bool APlugin::getProgramNameIndexed (vst2::VstInt32, vst2::VstInt32 index, char* text)
{
    if (index != 0)
        return false;
    const std::string name = decodeText (kPresetNameFirstSlot, kPresetNameSlots, TextPlace::programRecord);
    vst2::copyString (text, name.c_str(), kPresetNameSlots);
    return hasPresetName();
}

void APlugin::setSampleRate (float sr)
{
    if (std::fabs (getSampleRate() - sr) < 1e-5f)
        return;
    vst2::Effect::setSampleRate (sr < 100.0f ? 100.0f : sr);
    wholeNoteSamples = 240.0f * getSampleRate() / tempoBpm;
}

// ---------------------------------------------------------------- audio path

void APlugin::processReplacing (float** inputs, float** outputs, vst2::VstInt32 sampleFrames)
{
    // The audio path is a plain pass-through until the pan processor exists.
    for (vst2::VstInt32 i = 0; i < sampleFrames; ++i)
    {
        outputs[0][i] = inputs[0][i];
        outputs[1][i] = inputs[1][i];
    }
}

void APlugin::process (float**, float** outputs, vst2::VstInt32 sampleFrames)
{
    for (vst2::VstInt32 i = 0; i < sampleFrames; ++i)
        outputs[0][i] = outputs[1][i] = 0.0f;
}

void APlugin::startSpring() noexcept
{
    storeRelaxed (springActive, true);
    const int s = stepIndex (slot::springTime);
    const int t = stepIndex (slot::restPosition);
    const float target = kRestPositionTargets[(size_t) t];
    const float p3 = valueOf (slot::disruptAmount);
    if (s == 0 || std::fabs (p3 - target) < 0.001f)
    {
        springRate = 0.0f;
        storeRelaxed (springActive, false);
        return;
    }
    springPosition = p3;
    if (s >= 2)
    {
        springRate = (target - p3) / (wholeNoteSamples * (float) kSpringTimeFractions[(size_t) s]);
        return;
    }
    // "Instant": one sample later the position has reached the limit or the centre.
    if (t == 0)
        springRate = -1.0f;
    else if (t == 2)
        springRate = 1.0f;
    else if (p3 > 0.49f && p3 < 0.51f)
        springRate = 0.0f;
    else
        springRate = p3 < 0.501f ? 1.0f : -1.0f;
}

void APlugin::stopSpring() noexcept
{
    storeRelaxed (springActive, false);
}

float APlugin::quantizedPan() const noexcept
{
    const float q = quantizedPanValue;
    return q < -1.0f ? -1.0f : (q > 1.0f ? 1.0f : q);
}

// ---------------------------------------------------------------- host queries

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

vst2::VstIntPtr APlugin::vendorSpecific (vst2::VstInt32 index, vst2::VstIntPtr value, void*, float opt)
{
    if (index == kStCA && value == kWhee && editorLink != nullptr)
        return editorLink->onWheel (opt) ? 1 : 0;
    return 0;
}

vst2::VstInt32 APlugin::canDo (char* text)
{
    for (const char* c : kCanDo)
        if (std::strcmp (text, c) == 0)
            return 1;
    return 0;
}

void APlugin::attachEditor (EditorLink* link, vst2::EditorBase* editorBase)
{
    editorLink = link;
    setEditor (editorBase);
}
} // namespace kelvor
