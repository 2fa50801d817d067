/*
 * Opens the editor rig on a library: the bank folder is laid out first, then the editor starts
 * with its bank folder setting pointed there. The helpers read the current folder and preset and
 * format numbered names.
 */
#include "LibraryEditorRig.h"

#include "core/settings/SettingsNames.h"

#include <cstdio>

namespace editortest
{
LibraryEditorRig::LibraryEditorRig (const std::function<void (presettest::BankFolder&)>& layOut, int scaleIndex)
{
    // This runs before the editor exists, so the editor's first scan already finds the folders and
    // presets.
    layOut (bank);
    rig = std::make_unique<EditorRig> (scaleIndex, true, [this] (kelvor::SettingsStore& s) {
        s.writeText (kelvor::settings::kBankFolderDir, bank.path());
    });
    rig->idle();
}

std::string LibraryEditorRig::current() const
{
    // Both names are read through one session, so they come from the same state of the store.
    auto session = library().session();
    return session.store.currentFolderName() + "/" + session.store.currentPresetName();
}

void layOutStandardLibrary (presettest::BankFolder& bank, int count)
{
    for (const char* special : { "001 Favorites", "999 Overflow Presets", "999 Unsaved Presets" })
        bank.addFolder (special);
    for (int i = 1; i <= count; ++i)
        bank.addPreset ("000 Introduction", numbered ("P%02d", i), 0.5f);
    bank.addPreset ("010 Other", "O1", 0.3f);
    bank.addPreset ("010 Other", "O2", 0.4f);
}

std::string numbered (const char* format, int n)
{
    char text[32];
    std::snprintf (text, sizeof (text), format, n);
    return text;
}
} // namespace editortest
