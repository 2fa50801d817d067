#pragma once
// One parameter of the core as the adapter shows it to the host: a JUCE
// parameter object whose value, texts, label and default are the core's,
// asked through its effect record.
//
// The adapter's parameters are objects rather than JUCE's index-based legacy
// ones so that the core's own bypass switch can be the host's bypass (JUCE's
// wrappers take a bypass parameter only from a processor's parameter
// objects) and so that every text and default the host asks for is the
// core's. Each object's ID is the name the index-based parameter had, so the
// VST3 parameter IDs (a hash of it) stay as they were.
//
// Any thread may call in: the core's parameter calls and its vendor requests
// (core/model/VendorRequests.h) take no locks.

#include <juce_audio_processors/juce_audio_processors.h>

#include "vst2/Abi.h"

#include <atomic>
#include <functional>

namespace kelvor::adapter
{
/// Asks the core's effect record for a parameter text (effGetParamName,
/// effGetParamLabel, effGetParamDisplay).
juce::String coreParameterText (vst2::AEffect& effect, vst2::VstInt32 opcode, int index);

class CoreParameter final : public juce::AudioProcessorParameterWithID
{
public:
    struct Traits
    {
        juce::String name;       ///< what the host shows (and the ID)
        float defaultValue = 0.0f;
        int numSteps = 0;
        bool discrete = false;
        bool automatable = false;
    };

    /// `acceptsHostValues` says whether values set by the host reach the core.
    CoreParameter (vst2::AEffect& effect, int index, Traits traits, std::function<bool()> acceptsHostValues);

    /// The ID of the parameter at `index` with the host name `name`.
    static juce::String idFor (int index, const juce::String& name);

    float getValue() const override;
    /// The host's value: to the core, and the host knows it.
    void setValue (float newValue) override;

    // ---- what the host knows of the value ----
    /// The host knows `value` (it was told it, or read the value itself).
    void hostKnows (float value) noexcept { known.store (value, std::memory_order_relaxed); }
    /// The host knows the core's value as it is now.
    void hostKnowsCurrent() noexcept { hostKnows (getValue()); }
    /// Tells the host (the processor's listeners) the core's value when it
    /// differs from what the host knows. True when it told.
    bool tellHostIfChanged();
    float getDefaultValue() const override { return traits.defaultValue; }
    juce::String getName (int maximumStringLength) const override { return traits.name.substring (0, maximumStringLength); }
    juce::String getLabel() const override;
    int getNumSteps() const override { return traits.numSteps; }
    bool isDiscrete() const override { return traits.discrete; }
    bool isAutomatable() const override { return traits.automatable; }
    bool isOrientationInverted() const override { return false; }
    bool isMetaParameter() const override { return false; }
    /// The core's text for `value` (the current text when the core cannot say).
    juce::String getText (float value, int maximumStringLength) const override;
    juce::String getCurrentValueAsText() const override;
    /// A text in the parameter's own unit, as the editor's "Set to Value"
    /// takes it; for other parameters the first step that shows the text;
    /// else the current value.
    float getValueForText (const juce::String& text) const override;

private:
    vst2::AEffect& effect;
    const int index;
    const Traits traits;
    const std::function<bool()> acceptsHostValues;
    std::atomic<float> known { -1.0f };
};
} // namespace kelvor::adapter
