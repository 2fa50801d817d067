#pragma once
// The adapter's own window, shown only when the core could not be loaded: a
// 400 x 300 area that tells the user to run the installer again. With a core,
// the adapter shows the core's editor instead (AdapterAudioProcessor::createEditor).

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvor::adapter
{
class AdapterAudioProcessor;

class AdapterAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    static constexpr const char* kMessage = "Plugin cannot be found, please run installer again !!!";

    explicit AdapterAudioProcessorEditor (AdapterAudioProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    AdapterAudioProcessor& adapter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdapterAudioProcessorEditor)
};
} // namespace kelvor::adapter
