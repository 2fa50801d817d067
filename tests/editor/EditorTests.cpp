// The editor object: its scale and size, opening and closing, the screens,
// the idle cycle, the engine's calls from other threads, tool-tips and the
// version line. The real editor on an engine, in an offscreen window.

#include "EditorRig.h"
#include "LibraryFixture.h"

#include "core/resources/SkinLayout.h"
#include "core/resources/SkinResources.h"
#include "core/settings/SettingsNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace editortest;
using kelvor::Role;
using kelvor::uEditor;
namespace slot = kelvor::slot;

TEST (Editor, ScaleComesFromTheSizeSettingsAndTheRectangleIsTheFramesSize)
{
    // Each case gives the two size flags and the scale and size they must produce.
    struct Case
    {
        bool big150, big200;
        int scale, width, height;
    };
    // 1100 × 489 at scale 0; 150% gives 1650 × 734 (489 × 1.5 = 733.5, shown as 734), 200% gives
    // 2200 × 978; with both flags set, 200% wins.
    for (const Case c : { Case { false, false, 0, 1100, 489 }, Case { true, false, 1, 1650, 734 }, Case { false, true, 2, 2200, 978 },
                          Case { true, true, 2, 2200, 978 } })
    {
        audiotest::EngineRig engine;
        engine.settings().writeFlag (kelvor::settings::kBig150, c.big150);
        engine.settings().writeFlag (kelvor::settings::kBig200, c.big200);
        // An editor built without options and never opened still answers getRect with the size of
        // its scale.
        uEditor editor (engine.fx());
        EXPECT_EQ (editor.scaleIndex(), c.scale);
        vst2::ERect* r = nullptr;
        ASSERT_TRUE (editor.getRect (&r));
        EXPECT_EQ (r->right - r->left, c.width) << "Big150 " << c.big150 << " Big200 " << c.big200;
        EXPECT_EQ (r->bottom - r->top, c.height);
        // The effect's flags must announce an editor to the host.
        EXPECT_NE (engine->getAeffect()->flags & vst2::effFlagsHasEditor, 0);
    }
    for (int scale = 0; scale < 3; ++scale)
    {
        EditorRig rig (scale);
        vst2::ERect* r = nullptr;
        rig.editor->getRect (&r);
        // Comparing the width with right alone holds only while the rectangle starts at 0.
        EXPECT_EQ (rig.editor->frame()->getWidth(), r->right) << "the host makes room for the real frame";
        EXPECT_EQ (rig.editor->frame()->getHeight(), r->bottom);
    }
}

TEST (Editor, SizeToolTipsAndKeyboardAreReadAtEachOpening)
{
    EditorRig rig;
    auto& settings = rig.engine.settings();
    // The size setting changes the next opening only, which the message says.
    rig.editor->setScreenSize (1); // "Set To 150% Screen Size"
    EXPECT_EQ (rig.dialogs().messages(), (std::vector<std::string> { "When you next open KELVOR, it'll open in 150% Screen Mode" }));
    vst2::ERect* r = nullptr;
    ASSERT_TRUE (rig.editor->getRect (&r));
    // 1100 is scale 0's width: the open window keeps it.
    EXPECT_EQ (r->right, 1100) << "the open window keeps its size";
    // Another instance switches tool-tips and the keyboard off meanwhile.
    settings.writeFlag (kelvor::settings::kToolTip, false);
    settings.writeFlag (kelvor::settings::kKey, false);
    // Flags written while the window is open are not read yet: tool-tips stay on until the next
    // opening.
    EXPECT_TRUE (rig.editor->toolTipsOn());

    rig.close();
    ASSERT_TRUE (rig.editor->getRect (&r));
    // Once closed, getRect answers the size the next opening will have.
    EXPECT_EQ (r->right, 1650) << "asked before the opening: the size that will open";
    EXPECT_EQ (r->bottom, 734);
    rig.open();
    EXPECT_EQ (rig.editor->scaleIndex(), 1);
    EXPECT_EQ (rig.editor->frame()->getWidth(), 1650);
    EXPECT_EQ (rig.window->image().width(), 1650);
    EXPECT_FALSE (rig.editor->toolTipsOn());
    EXPECT_FALSE (rig.editor->keyboardOn());
    // The back screen holds the keyboard switch, which must read the keyboard flag as off.
    rig.click (*rig.view (Role::backArea));
    EXPECT_EQ (dynamic_cast<gui::Control*> (rig.view (Role::keyboardSwitch))->getValue(), 0.0f);

    // Back to 200 %, with both on again: the next opening shows them.
    rig.editor->setScreenSize (2);
    settings.writeFlag (kelvor::settings::kToolTip, true);
    settings.writeFlag (kelvor::settings::kKey, true);
    rig.close();
    rig.open();
    EXPECT_EQ (rig.editor->scaleIndex(), 2);
    EXPECT_EQ (rig.editor->frame()->getWidth(), 2200);
    EXPECT_TRUE (rig.editor->toolTipsOn());
    EXPECT_TRUE (rig.editor->keyboardOn());
}

TEST (Editor, OpensAndClosesAnyNumberOfTimesAndAlwaysStartsOnTheFrontScreen)
{
    EditorRig rig;
    // The number of registered controls at the first opening, which each later opening must match.
    const int registered = rig.editor->registry().count();
    EXPECT_GT (registered, 25);
    EXPECT_TRUE (rig.fx().editorVisible());
    for (int i = 0; i < 5; ++i)
    {
        rig.click (*rig.view (Role::backArea));
        // Each pass first leaves the front screen, so the opening after it proves the return to
        // it.
        ASSERT_EQ (rig.editor->screen(), uEditor::Screen::back);
        rig.close();
        EXPECT_FALSE (rig.fx().editorVisible());
        // A closed editor keeps no frame and no registered controls.
        EXPECT_EQ (rig.editor->frame(), nullptr);
        EXPECT_EQ (rig.editor->registry().count(), 0);
        rig.fx().setParameter (slot::volume, 0.3f + 0.1f * float (i)); // a closed window is told nothing it must act on
        rig.open();
        // Every opening starts on the front screen, whichever screen was shown at the close.
        EXPECT_EQ (rig.editor->screen(), uEditor::Screen::front);
        EXPECT_EQ (rig.editor->registry().count(), registered);
        EXPECT_FLOAT_EQ (rig.control (slot::volume)->getValue(), 0.3f + 0.1f * float (i)) << "controls start at the engine's values";
    }
    // The engine cannot switch programs while the window is being built.
    EXPECT_TRUE (rig.fx().editorVisible());
}

TEST (Editor, FrontScreenLayoutAtEveryScale)
{
    EditorRig rig (0);
    // At scale 0 the volume knob is 63 × 71 at (657, 35).
    EXPECT_EQ (rig.control (slot::volume)->getRect(), gui::Rect::fromSize (657, 35, 63, 71));
    // The registry: parameter tool-tips on knobs and switches, both flags on menus, none on the displays.
    const auto* knob = rig.editor->registry().find (rig.control (slot::volume));
    const auto* menu = rig.editor->registry().find (rig.control (slot::springTime));
    const auto* pan = rig.editor->registry().find (rig.control (slot::disruptAmount));
    ASSERT_TRUE (knob && menu && pan);
    EXPECT_TRUE (knob->parameterTooltip && ! knob->menuIndexed);
    EXPECT_TRUE (menu->parameterTooltip && menu->menuIndexed);
    EXPECT_FALSE (pan->parameterTooltip || pan->menuIndexed);
    EXPECT_EQ (rig.screens().front().size(), skin::frontScreen.size());
    EXPECT_EQ (rig.screens().back().size(), skin::backScreen.size());

    for (int scale = 1; scale < 3; ++scale)
    {
        EditorRig big (scale);
        // Entry 8 of the front screen table is the volume knob; its box follows from the ring
        // bitmap at this scale, one frame being the strip's height divided by knobFrames.
        const auto& volume = skin::frontScreen[8];
        const auto ring = skin::findBitmap (skin::id::ringThickFromStart);
        const skin::Box b = skin::knobBox (volume, scale, ring->widthAt (scale), ring->heightAt (scale) / skin::knobFrames);
        EXPECT_EQ (big.control (slot::volume)->getRect(), gui::Rect::fromSize (b.x, b.y, b.w, b.h));
        const skin::Box m = skin::menuBox (skin::frontScreen[30], scale); // the trigger menu, y −1/−1
        EXPECT_EQ (big.control (slot::lazyTrigger)->getRect(), gui::Rect::fromSize (m.x, m.y, m.w, m.h));
    }
}

TEST (Editor, FirstIdleShowsTheModifiedPresetAndLazyModeOnTheButtons)
{
    // Not opened yet, so the changes below come before the window exists.
    EditorRig rig (0, false);
    rig.fx().setParameter (slot::volume, 0.2f); // leaves the preset's value: modified
    rig.fx().setParameter (slot::lazyModeOn, 1.0f);
    ASSERT_TRUE (rig.fx().isModified());
    rig.open();
    auto bitmapOf = [&] (Role role) { return static_cast<gui::Control*> (rig.view (role))->getBackground(); };
    // One idle cycle brings the buttons up to the engine's state.
    rig.idle();
    auto skinBitmap = [&] (int id) { return skin::loadBitmap (id, 0); };
    // The EDIT button now shows its lit bitmap (both halves lit): compare one pixel of each.
    const auto lit = skinBitmap (skin::id::editModified);
    // The lit bitmap is told apart by one pixel and its height.
    EXPECT_EQ (bitmapOf (Role::edit)->pixel (30, 15), lit->pixel (30, 15));
    EXPECT_EQ (bitmapOf (Role::edit)->height(), lit->height());
    const auto dim = skinBitmap (skin::id::resetCentreInactive);
    EXPECT_EQ (bitmapOf (Role::resetCentre)->pixel (16, 16), dim->pixel (16, 16)) << "reset buttons dim while lazy mode is on";
    // While lazy mode is on the spring time menu shows "---" and the lazy mode menu a real entry;
    // turning lazy mode off below swaps this.
    EXPECT_EQ (static_cast<kelvor::TOptionMenu*> (rig.control (slot::springTime))->shownText(), "---");
    EXPECT_NE (static_cast<kelvor::TOptionMenu*> (rig.control (slot::lazyMode))->shownText(), "---");

    // A preset modified after the opening but before the first cycle shows lit too.
    EditorRig later;
    later.fx().setParameter (slot::volume, 0.2f);
    later.idle();
    EXPECT_EQ (static_cast<gui::Control*> (later.view (Role::edit))->getBackground()->pixel (30, 15), lit->pixel (30, 15));

    rig.fx().setParameter (slot::lazyModeOn, 0.0f);
    rig.idle();
    const auto active = skinBitmap (skin::id::resetCentreActive);
    EXPECT_EQ (bitmapOf (Role::resetCentre)->pixel (16, 16), active->pixel (16, 16));
    EXPECT_EQ (static_cast<kelvor::TOptionMenu*> (rig.control (slot::lazyMode))->shownText(), "---");
}

TEST (Editor, IdleWorkRunsAtMostEvery40Milliseconds)
{
    EditorRig rig;
    auto& meter = *rig.screens().meters[0];
    // One full cycle first, so the meter starts from what it has already taken.
    rig.idle();
    const int empty = meter.coverRows();
    // Levels stored now wait for the next cycle.
    rig.editor->setMeterLevels (0.5f, 0.5f, 0.5f, 0.5f);
    int changes = 0, lastCover = meter.coverRows();
    // Idle calls 10 ms apart: the calls at 40 and 80 ms after the last cycle each run one, so two
    // changes in eight calls.
    for (int call = 0; call < 8; ++call)
    {
        rig.idle (10);
        if (meter.coverRows() != lastCover)
        {
            ++changes;
            lastCover = meter.coverRows();
        }
        // At call 2, 30 ms have passed since the last cycle: too soon for it to take the 0.5
        // levels.
        if (call == 2)
        {
            EXPECT_EQ (meter.coverRows(), empty) << "30 ms after the last cycle nothing has been taken";
        }
        // A new level after every call makes each cycle's change visible.
        rig.editor->setMeterLevels (0.2f + 0.1f * float (call), 0.0f, 0.0f, 0.0f);
    }
    EXPECT_EQ (changes, 2) << "two cycles in 80 ms of idle calls 10 ms apart";
    // Redrawing still happens on every call (events and paint are not held back).
    const int paints = rig.window->paintCount();
    // Setting the value directly marks the switch for drawing; one paint must follow a call only 1
    // ms later.
    rig.control (slot::bypass)->setValue (1.0f);
    rig.idle (1);
    EXPECT_EQ (rig.window->paintCount(), paints + 1);
}

TEST (Editor, TheEnginesCallsFromAnotherThreadOnlyStoreUntilTheIdle)
{
    EditorRig rig;
    rig.idle();
    gui::Control* volume = rig.control (slot::volume);
    // The calls an audio thread makes, on another thread.
    std::thread audio ([&] {
        rig.fx().setParameter (slot::volume, 0.25f); // also tells the editor
        rig.editor->setParameter (slot::quantization, 0.0f);
        rig.editor->setMeterLevels (1.0f, 1.0f, 1.0f, 1.0f);
        rig.editor->refreshControls();
        rig.editor->setEditedControl (slot::volume);
    });
    // Joined before the checks, so all the calls have returned.
    audio.join();
    // 0.75 is the value the volume had before: the control is untouched until the idle.
    EXPECT_FLOAT_EQ (volume->getValue(), 0.75f) << "no control is touched off the user-interface thread";
    EXPECT_EQ (rig.editor->editedControl(), nullptr);
    rig.idle();
    EXPECT_FLOAT_EQ (volume->getValue(), 0.25f);
    // Level 1.0 hides no rows.
    EXPECT_EQ (rig.screens().meters[3]->coverRows(), 0);
    EXPECT_EQ (rig.editor->editedControl(), volume);

    // The edited control: a slot no control shows keeps it, a slot out of range clears it.
    rig.editor->setEditedControl (slot::bypass + 100);
    rig.idle();
    EXPECT_EQ (rig.editor->editedControl(), volume);
    // 300 is out of range and clears it.
    rig.editor->setEditedControl (300);
    rig.idle();
    EXPECT_EQ (rig.editor->editedControl(), nullptr);

    // Nothing the engine stores after the window closed reaches controls of the next opening early.
    rig.close();
    // Stored while closed; the next opening must not take them.
    rig.editor->setMeterLevels (0.0f, 0.0f, 0.0f, 0.0f);
    rig.editor->setEditedControl (slot::volume);
    rig.open();
    EXPECT_EQ (rig.editor->editedControl(), nullptr);
}

TEST (Editor, TheWindowKeepsWorkingWhileAPresetLoadWaitsAndCatchesUpAfterIt)
{
    presettest::BankFolder bank;
    bank.addPreset ("000 Introduction", "Alpha", 0.5f);
    bank.addPreset ("000 Introduction", "Beta", 0.6f);
    // The settings point the library at the test bank before the engine starts.
    EditorRig rig (0, true, [&] (kelvor::SettingsStore& s) { s.writeText (kelvor::settings::kBankFolderDir, bank.path()); });
    rig.idle();
    auto& presetMenu = *static_cast<kelvor::TOptionMenu*> (rig.view (Role::presetMenu));
    EXPECT_EQ (presetMenu.getCaption(), "001 Alpha");
    EXPECT_EQ (static_cast<kelvor::TOptionMenu*> (rig.view (Role::folderMenu))->getCaption(), "000 Introduction");
    auto editPixel = [&] { return static_cast<gui::Control*> (rig.view (Role::edit))->getBackground()->pixel (30, 15); };
    const auto dim = skin::loadBitmap (skin::id::editUnmodified, 0)->pixel (30, 15);
    // Dim: the preset is unmodified.
    ASSERT_EQ (editPixel(), dim);

    // A load the audio thread has not taken yet (the host does not process).
    ASSERT_TRUE (rig.fx().presetLibrary().requestLoadByIndex (0, 1));
    ASSERT_TRUE (rig.fx().presetLibrary().waitUntilIdle (std::chrono::seconds (10)));
    ASSERT_TRUE (rig.fx().presetLoadPending());

    // Clicks, values, meters and drawing go on; the EDIT button waits.
    rig.editor->setMeterLevels (1.0f, 0.0f, 0.0f, 0.0f);
    const int paints = rig.window->paintCount();
    rig.click (*rig.control (slot::bypass));
    rig.idle();
    EXPECT_EQ (rig.fx().getParameter (slot::bypass), 1.0f);
    EXPECT_TRUE (rig.fx().isModified());
    EXPECT_GT (rig.window->paintCount(), paints);
    // Level 1.0 hides no rows on the first meter, even with the load pending.
    EXPECT_EQ (rig.screens().meters[0]->coverRows(), 0);
    EXPECT_EQ (editPixel(), dim) << "what depends on the preset waits for the load";

    // The audio thread applies the load and asks for a refresh; the editor catches up.
    rig.engine.process (256);
    ASSERT_TRUE (rig.fx().presetLibrary().waitUntilIdle (std::chrono::seconds (10)));
    rig.idle();
    EXPECT_FALSE (rig.fx().presetLoadPending());
    EXPECT_EQ (presetMenu.getCaption(), "002 Beta");
    // The volume shows Beta's 0.6, and the bypass clicked while the load waited is back at 0.0.
    EXPECT_FLOAT_EQ (rig.control (slot::volume)->getValue(), 0.6f);
    EXPECT_EQ (rig.control (slot::bypass)->getValue(), 0.0f);
}

TEST (Editor, TheIdleShowsWhatTheLibrarysWorkerHadToSay)
{
    presettest::BankFolder bank;
    bank.addPreset ("000 Introduction", "Alpha", 0.5f);
    // A file of a few bytes that cannot be read as a preset.
    std::ofstream (bank / "000 Introduction/Broken.fxp") << "too short";
    EditorRig rig (0, true, [&] (kelvor::SettingsStore& s) { s.writeText (kelvor::settings::kBankFolderDir, bank.path()); });
    rig.idle();
    // The worker meets the broken file; its message waits for the idle.
    ASSERT_TRUE (rig.fx().presetLibrary().requestLoadByName ("000 Introduction", "Broken"));
    ASSERT_TRUE (rig.fx().presetLibrary().waitUntilIdle (std::chrono::seconds (10)));
    EXPECT_TRUE (rig.dialogs().messages().empty()) << "the worker shows no dialog itself";
    rig.idle();
    ASSERT_EQ (rig.dialogs().messages().size(), 1u);
    EXPECT_NE (rig.dialogs().messages()[0].find ("Problem loading file"), std::string::npos) << rig.dialogs().messages()[0];
}

TEST (Editor, TheFirstIdleShowsWhatTheLibraryMetAtStartUpOnce)
{
    // A bank folder setting that names no folder: the engine starts without
    // a dialog, and its problems wait for the editor's window.
    const std::vector<std::string> expected { "Problem with Bank Folder", "Problem With Bank Folders, please re-install" };
    // The rig is not used here: the engine starts first, and its messages must wait for an editor
    // made by hand.
    audiotest::EngineRig engine ([] (kelvor::SettingsStore& s) { s.writeText (kelvor::settings::kBankFolderDir, "/nonexistent/KELVOR Bank"); });
    auto& dialogs = dynamic_cast<sys::ScriptedDialogs&> (engine->dialogs());
    std::uint32_t clockMs = 100000;
    gui::OffscreenWindow* window = nullptr;
    uEditor::Options options;
    options.clock = [&] { return clockMs; };
    options.makeWindow = [&] (gui::Frame& frame, void*, std::string*) {
        auto w = std::make_unique<gui::OffscreenWindow> (frame);
        window = w.get();
        return w;
    };
    options.openOnDesktop = [] (const std::string&) { return false; };
    uEditor editor (engine.fx(), std::move (options));
    // Opens the editor and runs two idle cycles 40 ms apart.
    const auto openAndIdle = [&] {
        static int parent = 0;
        ASSERT_TRUE (editor.open (&parent));
        window->render();
        for (int i = 0; i < 2; ++i)
        {
            clockMs += 40;
            editor.idle();
        }
    };

    // An idle call through the host's dispatcher before any window exists shows nothing.
    engine->dispatcher (vst2::effEditIdle, 0, 0, nullptr, 0.0f); // no window yet
    EXPECT_TRUE (dialogs.messages().empty());
    openAndIdle();
    EXPECT_EQ (dialogs.messages(), expected);
    editor.close();
    // A second opening shows nothing more: the messages are not shown twice.
    openAndIdle();
    EXPECT_EQ (dialogs.messages(), expected) << "each is shown once";
}

TEST (Editor, ToolTipsShowParameterValuesAndFixedTextsAndOffHidesThem)
{
    EditorRig rig;
    gui::Control& bypass = *rig.control (slot::bypass);
    // Hovering, then three idle cycles, lets the window show the tool-tip.
    rig.hover (bypass);
    for (int i = 0; i < 3; ++i)
        rig.idle();
    // The tool-tip is the parameter's name and its shown value.
    EXPECT_EQ (bypass.getTooltipText(), "Bypass On: Off");
    EXPECT_EQ (rig.window->tooltipText(), "Bypass On: Off");
    // The click turns bypass on, and the tool-tip follows after the idles.
    rig.click (bypass);
    for (int i = 0; i < 4; ++i)
        rig.idle();
    EXPECT_EQ (bypass.getTooltipText(), "Bypass On: On");
    EXPECT_EQ (rig.window->tooltipText(), "Bypass On: On");

    gui::View& preset = *rig.view (Role::presetMenu);
    rig.hover (preset);
    // Fixed texts for views with no parameter value.
    EXPECT_EQ (preset.getTooltipText(), "Preset Menu : ");
    rig.hover (*rig.view (Role::resetCentre));
    EXPECT_EQ (rig.view (Role::resetCentre)->getTooltipText(), "Reset Disrupt to Center : ");

    // Off empties the texts at once and shows no tool-tip on a later hover.
    rig.editor->setToolTips (false);
    EXPECT_EQ (bypass.getTooltipText(), "");
    EXPECT_EQ (preset.getTooltipText(), "");
    rig.hover (bypass);
    for (int i = 0; i < 4; ++i)
        rig.idle();
    EXPECT_FALSE (rig.window->tooltipShown());
}

TEST (Editor, BackScreenShowsTheVersionOfThisPlatformAndTheSettings)
{
    EditorRig rig (1);
    // The flag is written before the back screen is shown.
    rig.engine.settings().writeFlag (kelvor::settings::kMidiBank, false);
    rig.click (*rig.view (Role::backArea));
    ASSERT_EQ (rig.editor->screen(), uEditor::Screen::back);
    // The version line names the platform and the bit width.
    EXPECT_EQ (rig.screens().versionReadout->getText(), "KELVOR: Linux VST version 1.0.0a, 64 Bits");
    // Scale 1 shows as the 150% caption.
    EXPECT_EQ (rig.screens().screenSizeMenu->getCaption(), "150% Screen Size");
    EXPECT_EQ (rig.screens().backSwitches[0]->getValue(), 1.0f);
    EXPECT_EQ (rig.screens().backSwitches[2]->getValue(), 0.0f);
    // The full-frame area on the back screen returns to the front; the manager button toggles
    // between the manager and the front.
    rig.click (*rig.view (Role::fullFrameArea));
    EXPECT_EQ (rig.editor->screen(), uEditor::Screen::front);
    rig.click (*rig.view (Role::manager));
    EXPECT_EQ (rig.editor->screen(), uEditor::Screen::manager);
    rig.click (*rig.view (Role::manager));
    EXPECT_EQ (rig.editor->screen(), uEditor::Screen::front);
}
