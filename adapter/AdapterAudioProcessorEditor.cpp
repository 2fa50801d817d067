/*
 * Draws the window that createEditor returns when no core is loaded: a fixed kWidth by kHeight
 * area in the look-and-feel's background colour, with kMessage centred in white on one line.
 */
#include "adapter/AdapterAudioProcessorEditor.h"

#include "adapter/AdapterAudioProcessor.h"

namespace kelvor::adapter
{
AdapterAudioProcessorEditor::AdapterAudioProcessorEditor (AdapterAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor), adapter (processor)
{
    // The size is set here because the editor's layout never changes after construction.
    setSize (kWidth, kHeight);
}

void AdapterAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (15.0f);
    g.drawFittedText (kMessage, 0, 0, getWidth(), getHeight(), juce::Justification::centred, 1, 0.0f);
}
} // namespace kelvor::adapter
