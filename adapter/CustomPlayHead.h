#pragma once
// The play head the adapter hands to the core. At the start of each block it
// takes the host's position for that block (or, when the host has no play
// head or gives no position, a default one: 120 BPM, 4/4, at zero, stopped);
// the core's time queries during the block are answered from that copy.

#include <juce_audio_basics/juce_audio_basics.h>

namespace kelvor::adapter
{
class CustomPlayHead final : public juce::AudioPlayHead
{
public:
    CustomPlayHead();

    /// The host's play head (may be null).
    void setHostPlayHead (juce::AudioPlayHead* hostPlayHead) noexcept { host = hostPlayHead; }
    juce::AudioPlayHead* hostPlayHead() const noexcept { return host; }

    /// Takes the position for the block about to be processed.
    void updateForBlock();

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    static PositionInfo defaultPosition();

private:
    juce::AudioPlayHead* host = nullptr;
    PositionInfo position;
};
} // namespace kelvor::adapter
