// The adapter's editor: the message window when no core was found, and the
// core's own editor inside JUCE's window, not resizable, when one was.

#include "AdapterFixture.h"
#include "X11Windows.h"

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

TEST (AdapterEditor, WithCoreShowsTheCoresEditorInsideJucesWindowWithoutResizing)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "the core's editor needs an X display (the test command runs under Xvfb)";

    auto adapter = makeAdapter (AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (adapter->hasCore());
    ASSERT_NE (effectOf (*adapter)->flags & vst2::effFlagsHasEditor, 0) << "the core has an editor";
    std::unique_ptr<juce::AudioProcessorEditor> editor (adapter->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (dynamic_cast<AdapterAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (editor->getWidth(), 1100) << "the size of the core's editor at 100 %";
    EXPECT_EQ (editor->getHeight(), 489);

    // On the desktop, JUCE opens the core's editor in its window: KELVOR's
    // own window appears inside it, at the frame's size.
    installHostErrorHandler();
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_NE (editor->getWindowHandle(), nullptr);
    const X11WindowInfo core = findChildWindow ((unsigned long) editor->getWindowHandle(), "KELVOR", 5000);
    EXPECT_TRUE (core.found) << "KELVOR's editor window inside JUCE's";
    EXPECT_EQ (core.width, 1100);
    EXPECT_EQ (core.height, 489);
    editor->removeFromDesktop();
}
