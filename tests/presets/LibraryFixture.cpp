/*
 * Builds test libraries on disk and a fake program that records what the library asks of it.
 * BankFolder makes a "KELVOR Bank Folder" inside a temporary directory and fills it with folders
 * and .fxp files. Each file encodes a zeroed record whose slot 1 carries a volume and whose text
 * slots carry its folder and preset names. FakeProgram holds four arrays: the record's values plus
 * current, reference and edit. Selection copies the record into the other three; saving, clearing,
 * single edits and the two reverts copy between them and set the modified flag.
 */
#include "LibraryFixture.h"

#include "core/model/TextCodec.h"
#include "core/presets/LibraryNames.h"
#include "core/presets/PresetFile.h"
#include "sys/Paths.h"

#include <chrono>
#include <fstream>
#include <functional>

namespace presettest
{
namespace fs = std::filesystem;

// The bank folder is created when the object is built, so an empty library exists before any
// preset is added.
BankFolder::BankFolder() : bank (dir.path() / "KELVOR Bank Folder")
{
    fs::create_directories (bank);
}

// Names are UTF-8, as everywhere in the library: on Windows a plain string
// would be read in the ANSI code page.
void BankFolder::addFolder (const std::string& folder) const { fs::create_directories (bank / sys::pathFromUtf8 (folder)); }

bool BankFolder::exists (const std::string& relative) const { return fs::exists (bank / sys::pathFromUtf8 (relative)); }

// Creates the folder if needed. The names go into the record and the file takes the preset's name
// plus ".fxp".
fs::path BankFolder::addPreset (const std::string& folder, const std::string& preset, float volume) const
{
    addFolder (folder);
    kelvor::ProgramRecord r = kelvor::ProgramRecord {};
    r.values[1] = volume;
    kelvor::storeRecordNames (r, folder, preset);
    const fs::path file = bank / sys::pathFromUtf8 (folder) / sys::pathFromUtf8 (preset + ".fxp");
    // The temporary stream closes at the end of this statement, so the file is complete when its
    // path is returned.
    std::ofstream (file, std::ios::binary) << kelvor::encodePresetFile (r, preset);
    return file;
}

void BankFolder::setAge (const fs::path& file, int secondsAgo)
{
    // The base is fixed once, 24 hours back, so ages compare across calls: setAge(f, 10) is older
    // than setAge(g, 5).
    static const auto base = fs::file_time_type::clock::now() - std::chrono::hours (24);
    fs::last_write_time (file, base - std::chrono::seconds (secondsAgo));
}

FakeProgram::FakeProgram() = default;

void FakeProgram::selectProgram()
{
    current = record.values;
    reference = record.values;
    edit = record.values;
    modified = false;
    ++selections;
    // Logs the key made from the names in the record, then calls onSelect after all state is
    // updated.
    selectedNames.push_back (kelvor::library::makeKey (folderText(), presetText()));
    if (onSelect)
        onSelect();
}

// edit is left alone, so revertToEdited still returns to the last edit.
void FakeProgram::programSaved()
{
    current = record.values;
    reference = record.values;
    modified = false;
}

// Only the first count slots are reset, in all four arrays.
void FakeProgram::clearParameters (const kelvor::ProgramRecord& defaults, int count)
{
    for (int i = 0; i < count; ++i)
        edit[(size_t) i] = current[(size_t) i] = record.values[(size_t) i] = defaults.values[(size_t) i];
    modified = true;
}

void FakeProgram::revertToOriginal()
{
    current = reference;
    record.values = reference;
    modified = false;
}

void FakeProgram::revertToEdited()
{
    record.values = edit;
    current = edit;
    modified = true;
}

// Names go into record, current and edit. reference keeps the names it had.
void FakeProgram::setProgramNames (const std::string& folder, const std::string& preset)
{
    record.setName (preset);
    for (auto* values : { record.values.data(), current.data(), edit.data() })
    {
        kelvor::encodeText (folder, values, kelvor::kFolderNameFirstSlot, kelvor::kFolderNameSlots);
        kelvor::encodeText (preset, values, kelvor::kPresetNameFirstSlot, kelvor::kPresetNameSlots);
    }
}

std::string FakeProgram::folderText() const
{
    return kelvor::decodeText (record.values.data(), kelvor::kFolderNameFirstSlot, kelvor::kFolderNameSlots);
}

std::string FakeProgram::presetText() const
{
    return kelvor::decodeText (record.values.data(), kelvor::kPresetNameFirstSlot, kelvor::kPresetNameSlots);
}

void FakeProgram::edit1 (int slot, float value)
{
    edit[(size_t) slot] = current[(size_t) slot] = record.values[(size_t) slot] = value;
    modified = true;
}
} // namespace presettest
