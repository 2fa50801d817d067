#include "adapter/CoreParameter.h"

#include "core/model/VendorRequests.h"

#include <algorithm>

namespace kelvor::adapter
{
namespace
{
// Larger than any text the core writes (it cuts its texts to 32 bytes) and
// than the 64 bytes hosts usually offer.
constexpr size_t kTextBuffer = 256;
} // namespace

juce::String coreParameterText (vst2::AEffect& effect, vst2::VstInt32 opcode, int index)
{
    char text[kTextBuffer] = {};
    effect.dispatcher (&effect, opcode, index, 0, text, 0.0f);
    text[kTextBuffer - 1] = 0;
    return juce::String::fromUTF8 (text);
}

CoreParameter::CoreParameter (vst2::AEffect& e, int i, Traits t, std::function<bool()> accepts)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (idFor (i, t.name)), t.name),
      effect (e),
      index (i),
      traits (std::move (t)),
      acceptsHostValues (std::move (accepts))
{
}

juce::String CoreParameter::idFor (int index, const juce::String& name)
{
    return name.isNotEmpty() ? name : "internal_" + juce::String (index);
}

float CoreParameter::getValue() const { return effect.getParameter (&effect, index); }

void CoreParameter::setValue (float newValue)
{
    if (! acceptsHostValues())
        return;
    effect.setParameter (&effect, index, newValue);
    hostKnowsCurrent();
}

bool CoreParameter::tellHostIfChanged()
{
    const float value = getValue();
    if (value == known.load (std::memory_order_relaxed))
        return false;
    hostKnows (value);
    sendValueChangedMessageToListeners (value);
    return true;
}

juce::String CoreParameter::getLabel() const { return coreParameterText (effect, vst2::effGetParamLabel, index); }

juce::String CoreParameter::getCurrentValueAsText() const { return coreParameterText (effect, vst2::effGetParamDisplay, index); }

juce::String CoreParameter::getText (float value, int maximumStringLength) const
{
    char text[vendor::kTextBytes] = {};
    const bool answered = effect.dispatcher (&effect, vst2::effVendorSpecific, vendor::kValueText, index, text, value) != 0;
    text[vendor::kTextBytes - 1] = 0;
    const juce::String result = answered ? juce::String::fromUTF8 (text) : getCurrentValueAsText();
    return result.substring (0, maximumStringLength);
}

float CoreParameter::getValueForText (const juce::String& text) const
{
    const juce::String kept = text; // the request points into it while the core reads
    vendor::TextToValue request { kept.toRawUTF8(), 0.0f };
    if (effect.dispatcher (&effect, vst2::effVendorSpecific, vendor::kTextToValue, index, &request, 0.0f) != 0)
        return request.value;
    // No rule for a typed number (a switch's "On", a lazy mode's name): the
    // first of the parameter's steps that shows this text.
    const juce::String wanted = text.trim();
    const int steps = std::max (traits.numSteps, 2);
    for (int k = 0; k < steps; ++k)
    {
        const float v = (float) k / (float) (steps - 1);
        if (getText (v, 1024) == wanted)
            return v;
    }
    return getValue();
}
} // namespace kelvor::adapter
