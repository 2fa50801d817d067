// Dialogs without a display, the desktop chooser programs, and the key mapping.

#include <gtest/gtest.h>

#include "gui/DesktopDialogs.h"
#include "gui/FileChooser.h"
#include "gui/x11/X11Dialogs.h"
#include "gui/x11/X11Input.h"

#include "TempDir.h"

#include <X11/keysym.h>
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <fstream>
#include <optional>
#include <sys/stat.h>

using namespace gui;

namespace
{
/// Sets an environment variable for one scope.
struct ScopedEnv
{
    // Kept so the destructor restores the same variable the constructor changed.
    std::string name;
    // Empty when the variable was unset on entry, which tells the destructor to unset it again
    // rather than restore a value.
    std::optional<std::string> old;
    // A null value unsets the variable for the scope instead of setting it.
    ScopedEnv (const char* n, const char* value) : name (n)
    {
        // The previous value is copied into a string before setenv or unsetenv runs, so the
        // restore does not depend on the pointer getenv returned.
        if (const char* v = std::getenv (n)) old = v;
        if (value) setenv (n, value, 1);
        else unsetenv (n);
    }
    ~ScopedEnv()
    {
        // Puts back exactly the state found on entry: the old value if there was one, otherwise no
        // variable at all.
        if (old) setenv (name.c_str(), old->c_str(), 1);
        else unsetenv (name.c_str());
    }
};

/// A stand-in chooser program: records its arguments and answers as told.
void writeFakeChooser (const std::filesystem::path& dir, const std::string& name, const std::string& answer, int exitCode)
{
    // The script is named after a real chooser program so that putting this directory first on
    // PATH makes the code under test run it.
    const auto path = dir / name;
    std::ofstream out (path);
    // When run, the script writes each argument on its own line to "<name>.args", prints the
    // answer and exits with the given code. The answer sits inside single quotes, so it must not
    // contain a single quote itself.
    out << "#!/bin/sh\n"
        << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (dir / (name + ".args")).string() << "'\n"
        << "printf '%s\\n' '" << answer << "'\n"
        << "exit " << exitCode << "\n";
    out.close();
    // Without the execute bits the program could not be started, and the chooser would look
    // missing rather than answering.
    chmod (path.c_str(), 0755);
}

// Reads a file into its lines without their line endings; a missing file yields an empty vector
// because the stream fails at the first read.
std::vector<std::string> lines (const std::filesystem::path& file)
{
    std::ifstream in (file);
    std::vector<std::string> out;
    for (std::string l; std::getline (in, l);) out.push_back (l);
    return out;
}
} // namespace

// With DISPLAY unset the factory must give the headless dialogs. An X11 dialog object with no
// display must return at once with a negative answer: no for yes/no, cancel for ok/cancel, and an
// empty string for text, file and folder requests.
TEST (DesktopDialogs, WithoutADisplayNothingBlocks)
{
    ScopedEnv noDisplay ("DISPLAY", nullptr);
    auto dialogs = gui::makeDesktopDialogs();
    EXPECT_NE (dynamic_cast<sys::HeadlessDialogs*> (dialogs.get()), nullptr);

    X11Dialogs x11; // made while a display existed, used after it went away
    // Capturing starts before any dialog call, so every message the dialogs write to the error
    // stream is collected.
    testing::internal::CaptureStderr();
    EXPECT_EQ (x11.messageBox ("Overwrite?", sys::Buttons::yesNo), sys::Answer::no);
    EXPECT_EQ (x11.messageBox ("Go on?", sys::Buttons::okCancel), sys::Answer::cancel);
    EXPECT_EQ (x11.textInput ("Name", "Name:", "x"), "");
    EXPECT_EQ (x11.openFile ("Load ECS", { "*.ecs", "*.ecs" }, "ecs", "/tmp"), "");
    EXPECT_EQ (x11.saveFile ("Save ECS", { "*.ecs", "*.ecs" }, "ecs", "/tmp", "a", true), "");
    EXPECT_EQ (x11.chooseFolder ("Bank folder", "/tmp"), "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE (err.find ("Overwrite?"), std::string::npos) << "the message goes to the error stream";
}

TEST (FileChooser, ArgumentsPassThroughLiterallyWithoutAShell)
{
    testsupport::TempDir dir;
    // The title holds command substitution, backticks, both quote kinds and a separator. If any
    // shell interpreted it, the touch would create the "pwned" file that the test checks for
    // afterwards.
    const std::string hostile = "$(touch " + (dir / "pwned").string() + "); `id` ' \" ; rm -rf x";
    writeFakeChooser (dir.path(), "zenity", "/music/my presets/lead.fxp", 0);
    // PATH holds only the temporary directory, so the fake zenity is the only chooser that can be
    // found.
    ScopedEnv path ("PATH", dir.path().c_str());
    ChooserRequest request { ChooserKind::saveFile, hostile, { "*.fxp", "*.fxp" }, "/music/my presets", "lead" };
    std::string chosen;
    ASSERT_EQ (runDesktopChooser (request, chosen), ChooserOutcome::chosen);
    EXPECT_EQ (chosen, "/music/my presets/lead.fxp");
    EXPECT_FALSE (std::filesystem::exists (dir / "pwned"));
    // The start folder and default name are joined into one --filename argument with no extension
    // added. The filter pair becomes "pattern | pattern", and a catch-all "All files | *" filter
    // is appended after it.
    const auto args = lines (dir / "zenity.args");
    EXPECT_EQ (args, (std::vector<std::string> { "--file-selection", "--title=" + hostile, "--save",
                                                 "--filename=/music/my presets/lead", "--file-filter=*.fxp | *.fxp",
                                                 "--file-filter=All files | *" }));
}

// Each step adds programs to the same directory. With none there the result is unavailable, and
// with only kdialog, kdialog answers. Once zenity is added it is asked first: exit 1 counts as
// cancelled, while exit 255 falls through to kdialog, which still answers /data/banks.
TEST (FileChooser, CancelFallbackAndKdialog)
{
    testsupport::TempDir dir;
    ScopedEnv path ("PATH", dir.path().c_str());
    std::string chosen;
    const ChooserRequest folder { ChooserKind::folder, "Bank Folder", {}, "/data", {} };
    EXPECT_EQ (runDesktopChooser (folder, chosen), ChooserOutcome::unavailable) << "no chooser installed";

    writeFakeChooser (dir.path(), "kdialog", "/data/banks", 0);
    ASSERT_EQ (runDesktopChooser (folder, chosen), ChooserOutcome::chosen);
    EXPECT_EQ (chosen, "/data/banks");
    EXPECT_EQ (lines (dir / "kdialog.args"),
               (std::vector<std::string> { "--title", "Bank Folder", "--getexistingdirectory", "/data" }));

    writeFakeChooser (dir.path(), "zenity", "", 1); // the user cancelled
    EXPECT_EQ (runDesktopChooser (folder, chosen), ChooserOutcome::cancelled);
    writeFakeChooser (dir.path(), "zenity", "", 255); // zenity could not run: kdialog is asked
    EXPECT_EQ (runDesktopChooser (folder, chosen), ChooserOutcome::chosen);

    // A path that does not exist is reported through started being false.
    const sys::ProgramResult missing = sys::runProgram ({ (dir / "nothing-here").string() });
    EXPECT_FALSE (missing.started);
}

// Worked cases: the extension is accepted with or without its dot, and any existing extension is
// kept, so map.txt stays .txt. A dot in a folder name does not count, a path ending in a slash is
// left alone, and an empty extension changes nothing.
TEST (FileChooser, DefaultExtensionIsAddedOnlyWhenMissing)
{
    struct Case { const char* path; const char* ext; const char* expected; };
    for (const Case c : { Case { "/a/lead", "fxp", "/a/lead.fxp" }, Case { "/a/lead", ".fxp", "/a/lead.fxp" },
                          Case { "/a/lead.fxp", "fxp", "/a/lead.fxp" }, Case { "/a/map.txt", "ecs", "/a/map.txt" },
                          Case { "/a/b.c/lead", "ecs", "/a/b.c/lead.ecs" }, Case { "/a/", "ecs", "/a/" },
                          Case { "x", "", "x" } })
        EXPECT_EQ (withDefaultExtension (c.path, c.ext), c.expected) << c.path;
}

TEST (X11Keys, VirtualKeysAreTheVstKeyCodes)
{
    // These equalities let a KeyCode be handed to a VST host as a VstKeyCode unchanged; the size
    // check below covers the layout too.
    static_assert (int (vkBack) == int (VKEY_BACK) && int (vkReturn) == int (VKEY_RETURN) && int (vkEscape) == int (VKEY_ESCAPE) && int (vkLeft) == int (VKEY_LEFT)
                   && int (vkUp) == int (VKEY_UP) && int (vkRight) == int (VKEY_RIGHT) && int (vkDown) == int (VKEY_DOWN) && int (vkPageUp) == int (VKEY_PAGEUP)
                   && int (vkPageDown) == int (VKEY_PAGEDOWN) && int (vkDelete) == int (VKEY_DELETE) && int (vkF12) == int (VKEY_F12)
                   && int (vkEquals) == int (VKEY_EQUALS) && int (vkNumpad5) == int (VKEY_NUMPAD5));
    static_assert (keymod::shift == MODIFIER_SHIFT && keymod::alternate == MODIFIER_ALTERNATE
                   && keymod::command == MODIFIER_COMMAND && keymod::control == MODIFIER_CONTROL);
    static_assert (sizeof (KeyCode) == sizeof (VstKeyCode));

    // sym is the X keysym, state the X modifier mask, and ch the character the lookup produced.
    struct Case { unsigned long sym; unsigned state; std::int32_t ch; KeyCode expected; };
    // Page Up and Page Down arrive as XK_Prior and XK_Next. Space yields both a character and
    // vkSpace. With Control held, 'a' arrives as character 1 and must come back as 'a' with the
    // control modifier. X state bits 1, 4 and 8 map to shift, control and alternate.
    const Case cases[] = {
        { XK_Up, 0, 0, { 0, vkUp, 0 } },
        { XK_Prior, 0, 0, { 0, vkPageUp, 0 } },
        { XK_Next, 0, 0, { 0, vkPageDown, 0 } },
        { XK_KP_Down, 0, 0, { 0, vkDown, 0 } },
        { XK_Return, 0, 0, { 0, vkReturn, 0 } },
        { XK_space, 0, ' ', { ' ', vkSpace, 0 } },
        { XK_a, 0, 'a', { 'a', 0, 0 } },
        { XK_A, 1 /*Shift*/, 'A', { 'A', 0, keymod::shift } },
        { XK_a, 4 /*Control*/, 1, { 'a', 0, keymod::control } },
        { XK_Left, 8 /*Mod1*/, 0, { 0, vkLeft, keymod::alternate } },
    };
    for (const auto& c : cases)
    {
        const KeyCode k = x11::keyFromKeysym (c.sym, c.state, c.ch);
        EXPECT_EQ (k.character, c.expected.character) << c.sym;
        EXPECT_EQ (k.virt, c.expected.virt) << c.sym;
        EXPECT_EQ (k.modifier, c.expected.modifier) << c.sym;
    }
    EXPECT_EQ (x11::keysymOf (vkPageDown), XK_Next);
    EXPECT_EQ (x11::keysymOf (vkUp), XK_Up);
    // 0x100 and 0x400 are the X Button1 and Button3 masks, expected as left and right, with 1 and
    // 4 as shift and control.
    EXPECT_EQ (x11::buttonsFromState (0x100 | 0x400 | 1 | 4), mouse::left | mouse::right | mouse::shift | mouse::control);
}
