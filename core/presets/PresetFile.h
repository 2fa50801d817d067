#pragma once
// Preset files and the other files of the library folders: the .fxp layout
// (the published big-endian program file with a plain parameter body), the
// rule that turns a preset name into a file name, backups (.bk1), soft
// deletion (.~fx, "~" folders) and the messages the user sees about them.
//
// Preset file, 1080 bytes, big-endian:
//   0  "CcnK"  4 byte count after this field (1072)  8 "FxCk"  12 version 1
//   16 plug-in id "KlVr"  20 plug-in version 1  24 value count 256
//   28 program name, 28 bytes, zero-terminated   56 256 floats

#include "core/model/ProgramRecord.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sys
{
class Dialogs;
}

namespace kelvor
{
namespace presetfile
{
constexpr std::size_t kFileSize = 1080;
constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kNameFieldSize = 28;
constexpr std::size_t kMaxProgramNameLength = kNameFieldSize - 1;
constexpr std::size_t kValuesOffset = kHeaderSize + kNameFieldSize;
/// The longest cleaned preset name (and so the longest file name stem).
constexpr std::size_t kCleanNameLength = 28;
/// Upper bound for copying a file to its backup.
constexpr std::size_t kMaxBackupSize = 1 << 20;
} // namespace presetfile

/// The file-name rule for preset names: at most 28 bytes of UTF-8, ending
/// early at the first control byte, at a byte that does not begin a
/// well-formed UTF-8 character, or at a character that would not fit whole;
/// " * ? | < > \ / become spaces and ':' becomes '-'; leading spaces removed.
/// The result may be empty.
std::string sanitizePresetName (std::string_view name);

/// bank folder + '/' + folder + '/' + cleaned preset name + extension (a '/'
/// is not doubled). Empty when `folder` is not a safe folder name.
std::string presetFilePath (std::string_view bankFolder, std::string_view folder, std::string_view preset,
                            std::string_view extension);

/// The backup beside the preset file `path`: its ".fxp" replaced by ".bk1"
/// (appended when the path has another ending).
std::string presetBackupPath (std::string_view path);

/// bank folder + '/' + folder, or empty when `folder` is not a safe folder name.
std::string libraryFolderPath (std::string_view bankFolder, std::string_view folder);

/// Writes the folder and preset names into a record's text slots.
void storeRecordNames (ProgramRecord& record, std::string_view folder, std::string_view preset);

/// The file image of `record` with `programName` (cut to 27) in the name field.
std::string encodePresetFile (const ProgramRecord& record, std::string_view programName);

/// A record from the first 1080 bytes of `image` (which must hold them): the
/// header is not checked, values are clamped to 0..1 (NaN reads 1), the name
/// field is cleaned with sanitizePresetName.
ProgramRecord decodePresetFile (std::string_view image);
/// The record of a preset file's bytes as the library reads them: none when
/// the file is shorter than 1080 bytes, else decodePresetFile.
std::optional<ProgramRecord> presetFromFileImage (std::string_view image);

/// Reading and writing preset files with the questions and problem messages
/// the user sees. Every box goes through the dialogs interface.
class PresetFiles
{
public:
    explicit PresetFiles (sys::Dialogs& dialogs) : dialogs (dialogs) {}

    /// Writes `source` as preset `preset` of folder `folder` to `path`, with
    /// both names in its text slots (and, on success, in `source` too). Fails
    /// silently for an empty path or an invalid name; asks before replacing an
    /// existing file when `askBeforeOverwrite`; reports a failed write when
    /// `reportProblems`. A file it replaces is first copied to its backup
    /// (presetBackupPath); when that copy fails nothing is written. The write
    /// is atomic: on failure the old file stays.
    bool write (std::string_view folder, std::string_view preset, const std::string& path, ProgramRecord& source,
                bool askBeforeOverwrite, bool reportProblems);

    /// When a file exists at `path`: asks whether to overwrite it (the
    /// question `write` asks) and answers whether the user said Yes. True
    /// when there is no file.
    bool confirmOverwrite (std::string_view folder, std::string_view preset, const std::string& path);

    /// Reads the file at `path` into `destination`, taking the names from the
    /// arguments (kDontWriteFileName keeps the file's own). A missing,
    /// unreadable or short file fails (reported when `reportProblems`) and
    /// leaves `destination` untouched.
    bool read (const std::string& path, std::string_view folder, std::string_view preset, ProgramRecord& destination,
               bool reportProblems);

    /// Copies the preset file `file` to its backup `backupFile`. True when
    /// there is no file to copy or the copy is whole on disk.
    static bool backup (const std::string& file, const std::string& backupFile);
    /// Renames the preset file `file` to its deleted name `deletedFile`,
    /// replacing an earlier deleted copy (nothing when there is no file).
    static void softDeletePreset (const std::string& file, const std::string& deletedFile);
    /// Renames the folder to "~" + name; when that name is taken by an earlier
    /// deleted folder, to "~" + name + " (2)", " (3)" and so on. False when
    /// the folder could not be renamed.
    static bool softDeleteFolder (std::string_view bankFolder, std::string_view folder);

private:
    sys::Dialogs& dialogs;
};
} // namespace kelvor
