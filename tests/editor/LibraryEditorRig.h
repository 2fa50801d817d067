#pragma once
// The real editor, opened, on a library in a temporary bank folder that the
// test lays out first, with what the menu and key tests ask of it.

#include "EditorRig.h"
#include "LibraryFixture.h"

#include <functional>
#include <memory>
#include <string>

namespace editortest
{
struct LibraryEditorRig
{
    presettest::BankFolder bank;
    std::unique_ptr<EditorRig> rig;

    /// The editor at a scale (0, 1, 2) on the library `layOut` makes.
    explicit LibraryEditorRig (const std::function<void (presettest::BankFolder&)>& layOut, int scaleIndex = 0);

    kelvor::TOptionMenu& presetMenu() const { return *rig->screens().presetMenu; }
    kelvor::TOptionMenu& folderMenu() const { return *rig->screens().folderMenu; }
    kelvor::PresetLibrary& library() const { return rig->fx().presetLibrary(); }
    sys::ScriptedDialogs& dialogs() const { return rig->dialogs(); }
    /// "folder/preset" of the program.
    std::string current() const;
    /// Lets the rate limit of the preset and folder steps pass (an idle 400 ms later).
    void wait() const { rig->idle (400); }
};

/// "000 Introduction" with P01 … P<count> (volume 0.5), "010 Other" with O1
/// and O2, and the empty special folders.
void layOutStandardLibrary (presettest::BankFolder& bank, int count);
/// "P07" or "007 ": a number in a printf format.
std::string numbered (const char* format, int n);
} // namespace editortest
