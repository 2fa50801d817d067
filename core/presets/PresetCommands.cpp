#include "core/presets/PresetCommands.h"

#include "core/model/Utf8Text.h"
#include "sys/Files.h"
#include "core/presets/PathSafety.h"
#include "sys/Dialogs.h"
#include "sys/Paths.h"

#include <filesystem>
#include <system_error>

namespace kelvor
{
namespace
{
namespace fs = std::filesystem;
using library::KeyParts;

/// Typed preset names are cut to this (the program's name text holds 27).
constexpr size_t kCutPresetName = 23;
constexpr int kParameterSlotsCleared = 112;
constexpr int kMaxFavoritesAtOnce = 255;
constexpr size_t kMinimumFileNameLength = 2;
constexpr std::string_view kCopySuffix = "_copy";
constexpr std::string_view kPasteSuffix = "_2";
static_assert (kCutPresetName + kPasteSuffix.size() <= presetfile::kMaxProgramNameLength);

/// The name a pasted preset gets when its own name is taken: "_2" added, the
/// name cut first where the program's name text could not hold both (cut
/// between whole UTF-8 characters), so the pasted preset can be current.
std::string pastedName (std::string name)
{
    const size_t room = presetfile::kMaxProgramNameLength - kPasteSuffix.size();
    name.resize (utf8::cutLength (name, room));
    return name + std::string (kPasteSuffix);
}

std::string stem (const std::string& path) { return sys::utf8FromPath (sys::pathFromUtf8 (path).stem()); }

/// Both paths name one existing file (the same file under two spellings on a
/// file system that ignores letter case, for instance).
bool sameFile (const std::string& a, const std::string& b)
{
    std::error_code ec;
    return fs::equivalent (sys::pathFromUtf8 (a), sys::pathFromUtf8 (b), ec);
}
} // namespace

PresetCommands::PresetCommands (BankStore& s, FolderOpener o) : store (s), opener (std::move (o)) {}

// ---------------------------------------------------------------- shared steps

std::optional<std::string> PresetCommands::askPresetName (const std::string& label, const std::string& initial)
{
    const std::string typed = dialogs().textInput ("Preset Name", label, initial);
    if (typed.empty())
        return std::nullopt;
    // Every typed name is cut to the same length, which the program's name
    // text holds whole (with room for the "_2" of a paste): the file name and
    // the program's name stay the same text, so the preset stays the current
    // one and a later Save writes the same file.
    std::string name = sanitizePresetName (typed);
    if (name.size() > kCutPresetName)
    {
        name.resize (utf8::cutLength (name, kCutPresetName));
        dialogs().messageBox ("A preset name can have at most " + std::to_string (kCutPresetName) + " characters: the name is cut to \""
                                  + name + "\"",
                              sys::Buttons::ok);
    }
    // A device name would make the file the device on Windows: the write
    // would vanish there without a word.
    if (const std::string problem = library::typedPresetNameProblem (name); ! problem.empty())
    {
        dialogs().messageBox (problem, sys::Buttons::ok);
        return std::nullopt;
    }
    return name;
}

std::optional<PresetCommands::Target> PresetCommands::overflowCheck (const std::string& folder, int adding)
{
    if (! store.folderWouldOverflow (folder, adding))
        return Target { folder, false };
    const std::string question = "There are more than 256 presets in " + folder + " do you want to save the presets in overflow folder ?";
    if (dialogs().messageBox (question, sys::Buttons::yesNo) != sys::Answer::yes)
        return std::nullopt;
    return Target { std::string (library::kOverflowFolder), true };
}

bool PresetCommands::readPreset (std::string_view folder, std::string_view preset, ProgramRecord& into, bool reportProblems)
{
    return store.presetFiles().read (store.presetPath (folder, preset), folder, preset, into, reportProblems);
}

bool PresetCommands::writePreset (std::string_view folder, std::string_view preset, ProgramRecord& source, bool ask, bool report)
{
    return store.presetFiles().write (folder, preset, store.presetPath (folder, preset), source, ask, report);
}

bool PresetCommands::writeAndReload (const Target& target, const std::string& preset, ProgramRecord& source, bool askBeforeOverwrite)
{
    if (! writePreset (target.folder, preset, source, askBeforeOverwrite, true))
        return false;
    store.rescan (target.folder, target.scanAll);
    ProgramRecord loaded;
    if (! readPreset (target.folder, preset, loaded, true))
        return false;
    program().setProgramRecord (loaded);
    program().selectProgram();
    store.selectCurrentOnly();
    return true;
}

void PresetCommands::selectIntroduction()
{
    const int intro = store.folderIndex (library::kIntroductionFolder);
    store.selectFolder (intro >= 0 ? intro : 0);
}

// ---------------------------------------------------------------- preset commands

void PresetCommands::loadPresetFromFile()
{
    const std::string path = dialogs().openFile ("Select Preset File to Load", { "*.fxp", "*.fxp" }, "fxp", store.bankFolder());
    if (path.empty())
        return;
    store.lastOutsideFile = path;

    // The folder text stays what the file carries; the name is the file's.
    ProgramRecord loaded;
    if (! store.presetFiles().read (path, library::kDontWriteFileName, stem (path), loaded, true))
        return;

    const std::string folder = BankStore::folderNameOf (loaded);
    const std::string preset = BankStore::presetNameOf (loaded);
    if (store.presetIndex (store.folderIndex (folder), preset) >= 0)
    {
        program().setProgramRecord (loaded);
        program().selectProgram();
        store.selectCurrentOnly();
        return;
    }
    // Not a preset of the library: it is stored in the unsaved folder and
    // loaded from there (the program changes only when that succeeds).
    const std::string unsaved (library::kUnsavedFolder);
    dialogs().messageBox ("Problem with folder or preset name, this preset will be saved in " + unsaved, sys::Buttons::ok);
    // Stored under its file name's form, so that the program names the file it is loaded from.
    const std::string cleaned = sanitizePresetName (preset);
    const std::string name = cleaned.size() < kMinimumFileNameLength ? std::string (library::kUnknownPresetFileName) : cleaned;
    writeAndReload ({ unsaved, false }, name, loaded, true);
}

void PresetCommands::savePreset()
{
    if (! store.currentValid())
        return;
    const std::string folder = store.currentFolderName();
    const std::string preset = store.currentPresetName();
    ProgramRecord source = program().program();
    if (writePreset (folder, preset, source, false, true))
    {
        program().setProgramRecord (source);
        program().programSaved();
    }
    store.rescan (folder, false);
}

void PresetCommands::saveAsInto (const std::string& folder)
{
    const auto name = askPresetName ("Save Preset As", store.currentPresetName());
    if (! name)
        return;
    const auto target = overflowCheck (folder, 1);
    if (! target)
        return;
    ProgramRecord source = program().program();
    writeAndReload (*target, *name, source, true);
}

void PresetCommands::savePresetAs()
{
    if (store.currentValid())
        saveAsInto (store.currentFolderName());
}

void PresetCommands::savePresetInFolder()
{
    if (! store.currentValid())
        return;
    std::string chosen = dialogs().chooseFolder ("Select Folder", store.bankFolder());
    while (chosen.size() > 1 && chosen.back() == '/')
        chosen.pop_back();
    // Only a folder of the library itself, directly below the bank folder.
    if (! chosen.starts_with (store.bankFolder()))
        return;
    const int folder = store.folderIndex (chosen.substr (store.bankFolder().size()));
    if (folder < 0)
        return;
    saveAsInto (store.folderName (folder));
}

void PresetCommands::createNewPreset()
{
    const std::string folder = store.currentFolderName();
    if (! library::isValidName (folder))
        return;
    const auto name = askPresetName ("New Preset Name", "New Preset");
    if (! name)
        return;
    store.scratch() = store.defaultProgram();
    store.scratch().setName (*name);
    const auto target = overflowCheck (folder, 1);
    if (! target)
        return;
    writeAndReload (*target, *name, store.scratch(), true);
}

void PresetCommands::renamePreset()
{
    if (! store.currentValid())
        return;
    const std::string folder = store.currentFolderName();
    const std::string old = store.currentPresetName();
    const auto name = askPresetName ("Rename Preset", old);
    if (! name || *name == old)
        return;
    const bool starred = store.isStarred (folder, old);
    const std::string oldFile = store.presetPath (folder, old);

    // A change of letter case only, when no other file has the new name
    // ("Bass" and "bass" can be two presets): no question needed.
    const std::string newFile = store.presetPath (folder, *name);
    const bool otherFile = sys::files::isRegularFile (sys::pathFromUtf8 (newFile)) && ! sameFile (newFile, oldFile);
    if (library::sameNameIgnoringCase (*name, old) && ! otherFile)
    {
        // The new file is written before the old one is put aside, so a
        // failed write never leaves the folder without the preset.
        ProgramRecord source = program().program();
        if (! writePreset (folder, *name, source, false, true))
            return;
        if (! sameFile (newFile, oldFile))
            store.softDeletePreset (folder, old);
        store.rescan (folder, false);
        reloadRenamed ({ folder, false }, *name, starred);
        return;
    }

    const auto target = overflowCheck (folder, 1);
    if (! target)
        return;
    // Another preset of the new name is replaced only on Yes (the write keeps its backup).
    if (! store.presetFiles().confirmOverwrite (target->folder, *name, store.presetPath (target->folder, *name)))
        return;
    ProgramRecord source = program().program();
    if (! writePreset (target->folder, *name, source, false, true))
        return;
    if (! sameFile (store.presetPath (target->folder, *name), oldFile))
        store.softDeletePreset (folder, old);
    store.rescan (folder, target->scanAll);
    if (target->folder != folder)
        store.rescan (target->folder, false);
    reloadRenamed (*target, *name, starred);
}

void PresetCommands::reloadRenamed (const Target& target, const std::string& name, bool starred)
{
    if (starred)
        store.starPresets ({ { target.folder, name } });
    ProgramRecord loaded;
    if (readPreset (target.folder, name, loaded, false))
    {
        program().setProgramRecord (loaded);
        program().selectProgram();
    }
}

void PresetCommands::deleteCurrentSoftDeleted (const std::string& folder)
{
    store.rescan (folder, false);
    const int index = store.folderIndex (folder);
    if (store.presetCount (index) == 0)
        selectIntroduction();
    else
        store.loadPresetNowByIndex (index, 0);
}

void PresetCommands::deletePreset()
{
    const std::string folder = store.currentFolderName();
    if (! library::isValidName (folder))
        return;
    const std::string preset = store.currentPresetName();
    if (dialogs().messageBox ("Do you want to delete " + preset + "?", sys::Buttons::yesNo) != sys::Answer::yes)
        return;
    store.softDeletePreset (folder, preset);
    deleteCurrentSoftDeleted (folder);
}

void PresetCommands::deletePresets()
{
    if (store.selectionCount() < 2)
    {
        deletePreset();
        return;
    }
    const std::string folder = store.currentFolderName();
    if (! library::isValidName (folder))
        return;
    if (dialogs().messageBox ("Do you want to delete the selected presets ?", sys::Buttons::yesNo) != sys::Answer::yes)
        return;
    // Only the selected presets of the current folder: a selected name never
    // deletes a preset of the same name that was not selected.
    const std::vector<KeyParts> selected = store.selectionDisplay();
    for (const KeyParts& p : selected)
        if (library::sameNameIgnoringCase (p.folder, folder))
            store.softDeletePreset (p.folder, p.preset);
    deleteCurrentSoftDeleted (folder);
}

void PresetCommands::defaultPreset()
{
    const std::string folder = store.currentFolderName();
    const std::string preset (library::kDefaultPresetName);
    program().setProgramNames (folder, preset);
    if (! library::isValidName (folder))
        return;
    ProgramRecord source = program().program();
    writeAndReload ({ folder, false }, preset, source, false);
}

void PresetCommands::clearPreset() { program().clearParameters (store.defaultProgram(), kParameterSlotsCleared); }

void PresetCommands::revertToOriginal() { program().revertToOriginal(); }

void PresetCommands::revertToEdited() { program().revertToEdited(); }

void PresetCommands::saveCurrentPresetInFavorites()
{
    const std::string favorites (library::kFavoritesFolder);
    if (store.folderIndex (favorites) < 0 || ! store.currentValid())
        return;
    const std::string preset = store.currentPresetName();
    // The preset as stored on disk, not the edited state.
    if (readPreset (store.currentFolderName(), preset, store.scratch(), true))
        writePreset (favorites, preset, store.scratch(), true, true);
    store.rescan (favorites, false);
}

void PresetCommands::savePresetsInFavorites()
{
    const std::string favorites (library::kFavoritesFolder);
    if (store.folderIndex (favorites) < 0)
        return;
    if (store.selectionCount() < 2)
    {
        saveCurrentPresetInFavorites();
        return;
    }
    const std::vector<KeyParts> selected = store.selectionDisplay();
    int done = 0;
    for (const KeyParts& p : selected)
    {
        if (done++ >= kMaxFavoritesAtOnce)
            break;
        if (! readPreset (p.folder, p.preset, store.scratch(), true) || ! writePreset (favorites, p.preset, store.scratch(), true, true))
            break;
    }
    store.rescan (favorites, false);
}

bool PresetCommands::copyToClipboard()
{
    if (store.selectionCount() == 0 || ! store.currentValid())
        return false;
    auto& clip = store.clipboard();
    clip.cut = false;
    // The clipboard takes what is selected. A single selection is usually the
    // current preset, but a control-click can leave one other preset selected,
    // and that one is what the user means to copy.
    clip.pairs = store.selectionDisplay();
    return true;
}

void PresetCommands::copyPresets() { copyToClipboard(); }

void PresetCommands::cutPresets()
{
    // The cut flag only goes with a clipboard this command filled: an older
    // copy never becomes a cut.
    if (store.selectionCount() >= 1 && copyToClipboard())
        store.clipboard().cut = true;
}

void PresetCommands::pastePresets()
{
    const auto clip = store.clipboard(); // a copy: rescans do not touch it, reads stay stable
    const std::string current = store.currentFolderName();
    if (clip.pairs.empty() || ! library::isValidName (current))
        return;
    const auto target = overflowCheck (current, (int) clip.pairs.size());
    if (! target)
        return;
    const std::string& destination = target->folder;

    std::optional<std::string> firstWritten;
    std::vector<KeyParts> movedStars; // a cut preset keeps its star where it goes
    bool stopped = false;
    for (const KeyParts& pair : clip.pairs)
    {
        if (clip.cut && library::sameNameIgnoringCase (pair.folder, current))
            continue;
        if (! readPreset (pair.folder, pair.preset, store.scratch(), true))
        {
            stopped = true;
            break;
        }
        std::string name = pair.preset;
        const int destinationIndex = store.folderIndex (destination);
        if (sys::files::isRegularFile (sys::pathFromUtf8 (store.presetPath (destination, name))) || store.presetIndex (destinationIndex, name) >= 0)
            name = pastedName (name);
        if (! writePreset (destination, name, store.scratch(), true, false))
        {
            dialogs().messageBox ("Problem with copying to file " + destination + ":" + name, sys::Buttons::ok);
            stopped = true;
            break;
        }
        if (clip.cut)
        {
            if (store.isStarred (pair.folder, pair.preset))
                movedStars.push_back ({ destination, stem (store.presetPath (destination, name)) });
            store.softDeletePreset (pair.folder, pair.preset);
        }
        if (! firstWritten)
            firstWritten = name;
    }

    // What was written shows in the library even when the paste stopped.
    store.rescan (clip.pairs.front().folder, false);
    store.rescan (destination, target->scanAll);
    store.starPresets (movedStars);
    if (stopped || ! firstWritten || sys::files::isRegularFile (sys::pathFromUtf8 (store.currentPresetPath())))
        return;
    ProgramRecord loaded;
    if (readPreset (destination, *firstWritten, loaded, true))
    {
        program().setProgramRecord (loaded);
        program().selectProgram();
    }
    else
        selectIntroduction();
}

// ---------------------------------------------------------------- folder commands

bool PresetCommands::createFolder (const std::string& name)
{
    // Refused: names that could leave the bank folder, and names the scan
    // would never list or the star list could not keep.
    if (const std::string problem = library::typedFolderNameProblem (name); ! problem.empty())
    {
        dialogs().messageBox (problem, sys::Buttons::ok);
        return false;
    }
    if (store.folderIndex (name) >= 0)
    {
        dialogs().messageBox ("Folder " + name + " already exists", sys::Buttons::ok);
        return false;
    }
    std::error_code ec;
    fs::create_directory (sys::pathFromUtf8 (libraryFolderPath (store.bankFolder(), name)), ec);
    store.scanAll();
    return true;
}

bool PresetCommands::copyAllPresets (const std::string& from, const std::string& to)
{
    const int source = store.folderIndex (from);
    for (int slot = 0; slot < store.presetCount (source); ++slot)
    {
        const std::string preset = store.presetName (source, slot);
        if (! readPreset (from, preset, store.scratch(), true) || ! writePreset (to, preset, store.scratch(), true, true))
            return false;
    }
    return true;
}

void PresetCommands::createNewFolder()
{
    const std::string name = dialogs().textInput ("New Folder", "New Folder Name", "");
    if (name.empty() || ! createFolder (name))
        return;
    const std::string preset (library::kDefaultPresetName);
    store.scratch() = store.defaultProgram();
    store.scratch().setName (preset);
    if (writePreset (name, preset, store.scratch(), true, true))
        store.rescan (name, false);
}

void PresetCommands::renameFolder()
{
    const std::string old = store.currentFolderName();
    if (! store.currentValid() || BankStore::isProtectedFolder (old))
        return;
    const std::string name = dialogs().textInput ("Rename Folder", "New Folder Name", old);
    if (name.empty() || ! createFolder (name) || ! copyAllPresets (old, name))
        return;
    // The presets keep their stars in the new folder, under the names of the files written there.
    std::vector<KeyParts> movedStars;
    for (const std::string& preset : store.starredPresets (store.folderIndex (old)))
        movedStars.push_back ({ name, stem (store.presetPath (name, preset)) });
    PresetFiles::softDeleteFolder (store.bankFolder(), old);
    store.rescan (name, true);
    store.starPresets (movedStars);
    ProgramRecord loaded;
    if (readPreset (name, store.currentPresetName(), loaded, false))
    {
        program().setProgramRecord (loaded);
        program().selectProgram();
    }
}

void PresetCommands::deleteFolder()
{
    const std::string folder = store.currentFolderName();
    if (! library::isValidName (folder) || BankStore::isProtectedFolder (folder))
        return;
    if (dialogs().messageBox ("Do you want to delete folder " + folder + "?", sys::Buttons::yesNo) != sys::Answer::yes)
        return;
    PresetFiles::softDeleteFolder (store.bankFolder(), folder);
    store.scanAll();
    selectIntroduction();
}

void PresetCommands::copyFolder()
{
    const std::string folder = store.currentFolderName();
    if (! library::isValidName (folder) || BankStore::isProtectedFolder (folder))
        return;
    const std::string copy = folder + std::string (kCopySuffix);
    if (! createFolder (copy) || ! copyAllPresets (folder, copy))
        return;
    store.rescan (copy, true);
}

void PresetCommands::openExplorer()
{
    if (opener)
        opener (store.bankFolder());
}

void PresetCommands::refresh() { store.scanAll(); }

void PresetCommands::selectFolderFromMenu (std::string_view folder) { store.selectFolderByName (folder); }

void PresetCommands::selectAll() { store.selectAllOfCurrentFolder(); }

void PresetCommands::unselectAll() { store.clearSelection(); }
} // namespace kelvor
