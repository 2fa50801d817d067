// What the editor's buttons, switches and menus do: the reset buttons, Lock,
// ORIG and EDIT, HELP and the web-site area, the back screen's settings
// switches and the screen-size menu.

#include "EditorRig.h"

#include "core/settings/SettingsNames.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace editortest;
using kelvor::Role;
namespace slot = kelvor::slot;
namespace names = kelvor::settings;

// Drives a real editor through EditorRig's simulated mouse, menus and dialogs, and checks what
// each command changes: parameters on the plugin, settings in the store, paths and URLs handed to
// the desktop, and messages in the dialog record. Each test builds its own rig, and tests that
// build the rig inside the loop get a fresh editor and settings for every case. Clicks go through
// the window's mouseDown and mouseUp or through rig.click. Menus are answered in advance by
// queueing steps before the click that opens them.
TEST (EditorCommands, ResetButtonsMoveThePanOnPressOnly)
{
    EditorRig rig;
    rig.fx().setParameter (slot::disruptLeft, 0.4f);
    rig.fx().setParameter (slot::disruptRight, 0.6f);
    struct Case
    {
        Role role;
        float pan;
    };
    // Each case first puts the amount at 0.35, so for all three buttons the value after the press
    // differs from the value before it.
    for (const Case c : { Case { Role::resetLeft, 0.2f }, Case { Role::resetCentre, 0.5f }, Case { Role::resetRight, 0.8f } })
    {
        rig.fx().setParameter (slot::disruptAmount, 0.35f);
        // Clearing the automation record in each case lets the size check below count only what
        // this press reported.
        rig.engine.automation.clear();
        const gui::Point p = EditorRig::centreOf (*rig.view (c.role));
        rig.window->mouseDown (p, gui::mouse::left);
        EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::disruptAmount), c.pan);
        // Setting 0.3 between press and release separates a release that acts from one that does
        // not: a release that applied the pan again would bring back c.pan.
        rig.fx().setParameter (slot::disruptAmount, 0.3f);
        rig.window->mouseUp (p);
        EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::disruptAmount), 0.3f) << "the release does nothing";
        // Across the press, the direct set and the release, the host must see exactly one
        // automation entry, and it must be for the amount slot.
        ASSERT_EQ (rig.engine.automation.size(), 1u);
        EXPECT_EQ (rig.engine.automation[0].index, slot::disruptAmount);
    }
    // Every edit the host saw must name a parameter below kNumParams, so the reset buttons never
    // report themselves as an edit.
    for (const auto& e : rig.engine.edits)
        EXPECT_LT (e.index, kelvor::kNumParams) << "buttons are no edit gestures for the host";

    // The limits were set to 0.4 and 0.6 at the start; Reset Limits must put them at 0 and 1.
    rig.click (*rig.view (Role::resetLimits));
    EXPECT_EQ (rig.fx().getParameter (slot::disruptLeft), 0.0f);
    EXPECT_EQ (rig.fx().getParameter (slot::disruptRight), 1.0f);
}

TEST (EditorCommands, LockMirrorsTheRightLimitWhenTurnedOn)
{
    EditorRig rig;
    rig.fx().setParameter (slot::disruptLeft, 0.2f);
    rig.fx().setParameter (slot::disruptRight, 0.9f);
    // Turning Lock on mirrors the right limit from the left one: with left at 0.2, right becomes 1
    // - 0.2 = 0.8.
    gui::Control& lock = *rig.control (slot::leftRightLock);
    rig.click (lock);
    EXPECT_EQ (rig.fx().getParameter (slot::leftRightLock), 1.0f);
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::disruptRight), 0.8f);
    // Right is moved back to 0.9 before Lock is turned off, to show that turning it off mirrors
    // nothing: both limits keep their values.
    rig.fx().setParameter (slot::disruptRight, 0.9f);
    rig.click (lock);
    EXPECT_EQ (rig.fx().getParameter (slot::leftRightLock), 0.0f);
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::disruptLeft), 0.2f);
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::disruptRight), 0.9f);
}

TEST (EditorCommands, OrigAndEditRevertToTheOriginalAndTheEditedPreset)
{
    EditorRig rig;
    // The starting volume is read from the plugin, so the check does not depend on what the loaded
    // program stores.
    const float original = rig.fx().getParameter (slot::volume);
    rig.fx().setParameter (slot::volume, 0.3f);
    rig.click (*rig.view (Role::orig));
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::volume), original);
    // EDIT brings back the edited 0.3, and the preset stays marked as modified.
    rig.click (*rig.view (Role::edit));
    EXPECT_FLOAT_EQ (rig.fx().getParameter (slot::volume), 0.3f);
    EXPECT_TRUE (rig.fx().isModified());
}

TEST (EditorCommands, HelpOpensOnlyARegularFileAndSaysWhenThereIsNoneOrNothingToOpenItWith)
{
    testsupport::TempDir dir;
    const auto guide = dir / "KELVOR User Guide.html";
    // The guide is written as a real regular file; the second case points at the directory that
    // holds it, which exists but is not a regular file.
    std::ofstream (guide) << "<html><body>KELVOR</body></html>";
    struct Case
    {
        std::string helpDir;
        bool desktopOpens; ///< the desktop has a program to open the guide with
        bool opens;
        const char* message; ///< what the message says besides the path ("": no message)
    };
    // A regular file opens; the directory and a missing file both give "cannot be found"; a
    // regular file with no desktop program to open it gives the no-program message.
    for (const Case& c : { Case { guide.string(), true, true, "" }, Case { dir.path().string(), true, false, "cannot be found" },
                           Case { (dir / "missing.html").string(), true, false, "cannot be found" },
                           Case { guide.string(), false, false, "no program to open it" } })
    {
        // The help path is written through the rig's setup callback, so the editor sees it from
        // the moment it is built.
        EditorRig rig (0, true, [&] (kelvor::SettingsStore& s) { s.writeText (names::kHelpDir, c.helpDir); });
        rig.desktopOpens = c.desktopOpens;
        rig.click (*rig.view (Role::help));
        if (c.opens)
        {
            EXPECT_EQ (rig.openedOnDesktop, (std::vector<std::string> { c.helpDir }));
            EXPECT_TRUE (rig.dialogs().messages().empty());
        }
        else
        {
            EXPECT_TRUE (rig.openedOnDesktop.empty()) << c.helpDir;
            ASSERT_EQ (rig.dialogs().messages().size(), 1u) << c.message;
            // The message must name the path that was tried as well as the reason.
            EXPECT_NE (rig.dialogs().messages()[0].find (c.helpDir), std::string::npos);
            EXPECT_NE (rig.dialogs().messages()[0].find (c.message), std::string::npos) << rig.dialogs().messages()[0];
        }
    }
}

TEST (EditorCommands, WebSiteAreaOpensTheHomePageSetting)
{
    struct Case
    {
        std::string setting, opened;
    };
    // An empty setting falls back to the default page, and so does a local program path; only the
    // web address in the second case is opened as written.
    for (const Case& c : { Case { "", names::kDefaultHomePage }, Case { "https://example.org/kelvor", "https://example.org/kelvor" },
                           Case { "/usr/bin/xterm", names::kDefaultHomePage } })
    {
        EditorRig rig;
        // The empty case writes nothing, so the store has no home-page entry at all.
        if (! c.setting.empty())
            rig.engine.settings().writeText (names::kHomePage, c.setting);
        rig.click (*rig.view (Role::webArea));
        EXPECT_EQ (rig.openedOnDesktop, (std::vector<std::string> { c.opened })) << c.setting;
    }
}

TEST (EditorCommands, BackScreenSwitchesAndTheScreenSizeMenuWriteTheSettings)
{
    EditorRig rig;
    // The settings switches live on the back screen, which this click shows.
    rig.click (*rig.view (Role::backArea));
    auto& settings = rig.engine.settings();
    rig.click (*rig.view (Role::keyboardSwitch));
    EXPECT_FALSE (rig.editor->keyboardOn());
    // readFlag is given the opposite default, so a pass proves that an "off" value was stored
    // rather than the entry being absent.
    EXPECT_FALSE (settings.readFlag (names::kKey, true));
    struct Case
    {
        Role role;
        const char* name;
    };
    for (const Case c : { Case { Role::midiPresetSwitch, names::kMidiPreset }, Case { Role::midiBankSwitch, names::kMidiBank },
                          Case { Role::midiCaptureSwitch, names::kMidiCapture } })
    {
        // The first click turns each switch off from its stored on, and the second turns it back
        // on; each read again uses the opposite default.
        rig.click (*rig.view (c.role));
        EXPECT_FALSE (settings.readFlag (c.name, true)) << c.name;
        rig.click (*rig.view (c.role));
        EXPECT_TRUE (settings.readFlag (c.name, false)) << c.name;
    }

    using Step = gui::OffscreenWindow::MenuStep;
    // End then Return chooses the last menu entry, which stores screen size index 2, the 200%
    // entry.
    rig.window->queueMenuSteps ({ Step::keyStep (gui::vkEnd), Step::keyStep (gui::vkReturn) });
    rig.click (*rig.view (Role::screenSizeMenu));
    EXPECT_EQ (settings.readScreenSize(), 2);
    // Choosing 200% leaves the 150% flag false.
    EXPECT_FALSE (settings.readFlag (names::kBig150, false));
    EXPECT_EQ (rig.dialogs().messages(), (std::vector<std::string> { "When you next open KELVOR, it'll open in 200% Screen Mode" }));
    EXPECT_EQ (rig.screens().screenSizeMenu->getCaption(), "200% Screen Size");
    // The new size takes effect only when the editor next opens; the running one stays at scale
    // index 0.
    EXPECT_EQ (rig.editor->scaleIndex(), 0) << "the running editor keeps its size";
}
