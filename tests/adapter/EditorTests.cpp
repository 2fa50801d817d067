// The adapter's editor: the message window when no core was found, and the
// core's own editor, not resizable, when one was.

#include "AdapterFixture.h"

#include "adapter/AdapterAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace adaptertest;
using juce::AudioProcessor;
using kelvor::adapter::AdapterAudioProcessorEditor;

TEST (AdapterEditor, WithoutCoreShowsTheReinstallMessageIn400By300)
{
    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3, { missingCore() });
    ASSERT_FALSE (adapter->hasCore());
    std::unique_ptr<juce::AudioProcessorEditor> editor (adapter->createEditor());
    ASSERT_NE (dynamic_cast<AdapterAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 400);
    EXPECT_EQ (editor->getHeight(), 300);

    // Rendered offscreen: the look-and-feel's background everywhere except the
    // white text, which sits in the middle.
    const juce::Image image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const juce::Colour background = editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    EXPECT_EQ (image.getPixelAt (0, 0), background);
    EXPECT_EQ (image.getPixelAt (399, 299), background);
    EXPECT_EQ (image.getPixelAt (200, 20), background);

    int white = 0, whiteOffCentre = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (image.getPixelAt (x, y) == juce::Colours::white)
            {
                ++white;
                if (y < 135 || y > 165)
                    ++whiteOffCentre;
            }
    EXPECT_GT (white, 50);
    EXPECT_EQ (whiteOffCentre, 0);
}

TEST (AdapterEditor, WithCoreShowsTheCoresEditorWithoutResizing)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "the core's editor needs an X display (the test command runs under Xvfb)";

    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (adapter->hasCore());
    const bool coreHasEditor = (effectOf (*adapter)->flags & vst2::effFlagsHasEditor) != 0;
    std::unique_ptr<juce::AudioProcessorEditor> editor (adapter->createEditor());
    if (! coreHasEditor)
    {
        EXPECT_EQ (editor, nullptr);
        return;
    }
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (dynamic_cast<AdapterAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_FALSE (editor->isResizable());
}
