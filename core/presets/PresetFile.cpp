/*
 * Builds and parses the fixed 1080-byte big-endian preset file image, turns folder and preset
 * names into file paths, and carries out the writes, reads, backups and soft deletions of
 * PresetFiles. A write checks both names and the path, may ask before overwriting, and stores the
 * names in a copy of the record's text slots. It then copies the old file to its backup and writes
 * the encoded image atomically. The caller's record is updated only when both steps succeed. A
 * read takes at most kFileSize bytes, decodes them with every value clamped, then lets the
 * arguments override the names. Dialogs appear only through the dialogs member, and failure
 * messages only when reportProblems is set.
 */
#include "core/presets/PresetFile.h"

#include "core/model/TextCodec.h"
#include "core/model/Utf8Text.h"
#include "sys/Files.h"
#include "core/presets/LibraryNames.h"
#include "core/presets/PathSafety.h"
#include "sys/Dialogs.h"
#include "sys/Paths.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace kelvor
{
namespace
{
namespace fs = std::filesystem;
using namespace presetfile;

// Header constants written into every file; decodePresetFile never checks them back.
constexpr int32_t kFormatVersion = 1;
constexpr int32_t kPluginVersion = 1;
constexpr char kPluginId[] = "KlVr";

// Appends exactly four bytes, so `four` must point at four readable chars; the terminator of
// kPluginId is not written.
void putBytes (std::string& out, const char* four) { out.append (four, 4); }

void putInt (std::string& out, uint32_t v)
{
    // Most significant byte first: 0x01020304 appends bytes 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((char) ((v >> shift) & 0xFF));
}

// Big-endian inverse of putInt; the caller must guarantee at + 4 <= in.size(). The uint8_t cast
// keeps bytes above 0x7F from sign-extending into the higher bits.
uint32_t getInt (std::string_view in, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | (uint8_t) in[at + i];
    return v;
}

std::string withSlash (std::string_view path)
{
    std::string out (path);
    // "a" becomes "a/", "a/" stays, and an empty path becomes "/".
    if (out.empty() || out.back() != '/')
        out.push_back ('/');
    return out;
}

std::string folderPreset (std::string_view folder, std::string_view preset)
{
    return std::string (folder) + ":" + std::string (preset);
}
} // namespace

std::string sanitizePresetName (std::string_view name)
{
    std::string out;
    for (size_t i = 0; i < name.size();)
    {
        const auto b = (unsigned char) name[i];
        // A NUL is a control byte too, so a zero-terminated name field ends here.
        if (b < 0x20)
            break;
        // A character beyond ASCII is kept whole, and only when it is
        // well-formed UTF-8 and fits: names are UTF-8 inside the program.
        const size_t length = utf8::characterLength (name, i);
        // Malformed UTF-8 (length 0) ends the name instead of being skipped. With 27 bytes kept, a
        // following 2-byte character would reach 29 > 28, so the name stops at 27.
        if (length == 0 || out.size() + length > kCleanNameLength)
            break;
        if (length > 1)
        {
            out.append (name.substr (i, length));
            i += length;
            continue;
        }
        char c = (char) b;
        switch (c)
        {
            case '"':
            case '*':
            case '?':
            case '|':
            case '<':
            case '>':
            case '\\':
            case '/': c = ' '; break;
            case ':': c = '-'; break;
            default: break;
        }
        out.push_back (c);
        ++i;
    }
    // Leading spaces, including ones produced by replacement, are dropped: "/Pad" becomes " Pad"
    // and then "Pad". Trailing spaces stay, and an all-space name yields an empty string.
    const size_t first = out.find_first_not_of (' ');
    return first == std::string::npos ? std::string() : out.substr (first);
}

std::string presetBackupPath (std::string_view path)
{
    // "x/Lead.fxp" becomes "x/Lead" plus the backup extension; any other ending keeps its text and
    // gets the extension appended.
    if (path.ends_with (library::kPresetExtension))
        path.remove_suffix (library::kPresetExtension.size());
    return std::string (path) + std::string (library::kBackupExtension);
}

std::string libraryFolderPath (std::string_view bankFolder, std::string_view folder)
{
    if (! library::isSafeFolderName (folder))
        return {};
    return withSlash (bankFolder) + std::string (folder);
}

std::string presetFilePath (std::string_view bankFolder, std::string_view folder, std::string_view preset,
                            std::string_view extension)
{
    const std::string folderPath = libraryFolderPath (bankFolder, folder);
    if (folderPath.empty())
        return {};
    const std::string name = sanitizePresetName (preset);
    // The cleaned name, not the one typed, is what must pass the file-name check, so an empty or
    // refused result gives no path.
    if (! library::isSafePresetFileName (name))
        return {};
    return withSlash (folderPath) + name + std::string (extension);
}

void storeRecordNames (ProgramRecord& record, std::string_view folder, std::string_view preset)
{
    encodeText (std::string (folder), record.values.data(), kFolderNameFirstSlot, kFolderNameSlots);
    encodeText (std::string (preset), record.values.data(), kPresetNameFirstSlot, kPresetNameSlots);
}

std::string encodePresetFile (const ProgramRecord& record, std::string_view programName)
{
    std::string out;
    out.reserve (kFileSize);
    putBytes (out, "CcnK");
    // The count field covers everything after the first 8 bytes: 1080 - 8 = 1072.
    putInt (out, (uint32_t) (kFileSize - 8));
    putBytes (out, "FxCk");
    putInt (out, kFormatVersion);
    putBytes (out, kPluginId);
    putInt (out, kPluginVersion);
    putInt (out, (uint32_t) kNumParams);
    // Cut at a UTF-8 character boundary to at most 27 bytes, then zero-padded to 28, so the field
    // always ends in at least one NUL.
    std::string name (programName.substr (0, utf8::cutLength (programName, kMaxProgramNameLength)));
    name.resize (kNameFieldSize, '\0');
    out += name;
    // Each float's raw bit pattern, big-endian: 256 values × 4 = 1024 bytes starting at offset 56,
    // ending at 1080.
    for (float v : record.values)
        putInt (out, std::bit_cast<uint32_t> (v));
    return out;
}

ProgramRecord decodePresetFile (std::string_view image)
{
    ProgramRecord record;
    char name[kNameFieldSize];
    for (size_t i = 0; i < kNameFieldSize; ++i)
        name[i] = image[kHeaderSize + i];
    // Forces a terminator so the string_view constructed from `name` stays inside the 28-byte
    // field.
    name[kNameFieldSize - 1] = '\0';
    record.setName (sanitizePresetName (std::string_view (name)));
    for (size_t i = 0; i < (size_t) kNumParams; ++i)
    {
        const float v = std::bit_cast<float> (getInt (image, kValuesOffset + 4 * i));
        // NaN reads as 1, -0.5 as 0, 1.5 as 1; values already in 0..1 are kept.
        record.values[i] = std::isnan (v) ? 1.0f : (v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v));
    }
    return record;
}

std::optional<ProgramRecord> presetFromFileImage (std::string_view image)
{
    // This size check is what keeps decodePresetFile's fixed-offset reads inside the image.
    if (image.size() < kFileSize)
        return std::nullopt;
    return decodePresetFile (image);
}

bool PresetFiles::write (std::string_view folder, std::string_view preset, const std::string& path, ProgramRecord& source,
                         bool askBeforeOverwrite, bool reportProblems)
{
    if (! library::isValidName (folder) || ! library::isValidName (preset))
        return false;
    if (path.empty())
    {
        // No file can hold this preset name here (a device name on Windows,
        // such as a program named "CON" by a host's state): say so rather
        // than fail without a word. A folder that would leave the bank
        // folder has no path either; that one is refused quietly.
        const std::string problem = library::typedPresetNameProblem (sanitizePresetName (preset));
        if (reportProblems && ! problem.empty())
            dialogs.messageBox (problem, sys::Buttons::ok);
        return false;
    }
    if (askBeforeOverwrite && ! confirmOverwrite (folder, preset, path))
        return false;
    // The names go into a copy, so `source` stays unchanged when any later step fails.
    ProgramRecord named = source;
    storeRecordNames (named, folder, preset);
    // Every write that replaces a preset keeps the old one as its backup, so
    // no command can lose a preset to an overwrite; without the backup the
    // old file stays as it is.
    if (! backup (path, presetBackupPath (path)) || ! sys::files::writeAtomically (sys::pathFromUtf8 (path), encodePresetFile (named, preset)))
    {
        if (reportProblems)
            dialogs.messageBox ("Problem saving file " + folderPreset (folder, preset), sys::Buttons::ok);
        return false;
    }
    source = named;
    return true;
}

bool PresetFiles::confirmOverwrite (std::string_view folder, std::string_view preset, const std::string& path)
{
    std::error_code ec;
    // An error while checking counts as "no file", so no question is asked.
    if (! fs::exists (sys::pathFromUtf8 (path), ec))
        return true;
    const std::string question = std::string (folder) + " : " + std::string (preset) + " already exists, do you want to overwrite it ?";
    return dialogs.messageBox (question, sys::Buttons::yesNo) == sys::Answer::yes;
}

bool PresetFiles::read (const std::string& path, std::string_view folder, std::string_view preset, ProgramRecord& destination,
                        bool reportProblems)
{
    if (! library::isValidName (folder) || ! library::isValidName (preset))
        return false;
    // Reads at most kFileSize bytes; a shorter result is refused by presetFromFileImage.
    const auto image = path.empty() ? std::nullopt : sys::files::readPrefix (sys::pathFromUtf8 (path), kFileSize);
    std::optional<ProgramRecord> decoded = image ? presetFromFileImage (*image) : std::nullopt;
    if (! decoded)
    {
        if (reportProblems)
            dialogs.messageBox ("Problem loading file " + folderPreset (folder, preset), sys::Buttons::ok);
        return false;
    }
    ProgramRecord& record = *decoded;
    // With kDontWriteFileName the file's own slots stay; for the preset, so does the cleaned name
    // field set in decodePresetFile.
    if (folder != library::kDontWriteFileName)
        encodeText (std::string (folder), record.values.data(), kFolderNameFirstSlot, kFolderNameSlots);
    if (preset != library::kDontWriteFileName)
    {
        encodeText (std::string (preset), record.values.data(), kPresetNameFirstSlot, kPresetNameSlots);
        record.setName (std::string (preset));
    }
    destination = record;
    return true;
}

bool PresetFiles::backup (const std::string& file, const std::string& backupFile)
{
    std::error_code ec;
    // Nothing to preserve counts as success, so a first write of a new preset proceeds.
    if (file.empty() || ! fs::exists (sys::pathFromUtf8 (file), ec))
        return true;
    // A file larger than kMaxBackupSize or unreadable yields no bytes, which fails the backup and
    // so blocks the write.
    const auto bytes = sys::files::readWhole (sys::pathFromUtf8 (file), kMaxBackupSize);
    return bytes && ! backupFile.empty() && sys::files::writeAtomically (sys::pathFromUtf8 (backupFile), *bytes);
}

void PresetFiles::softDeletePreset (const std::string& file, const std::string& deletedFile)
{
    if (file.empty() || deletedFile.empty() || ! sys::files::isRegularFile (sys::pathFromUtf8 (file)))
        return;
    std::error_code ec;
    // A failed rename is ignored; the file stays where it was.
    fs::rename (sys::pathFromUtf8 (file), sys::pathFromUtf8 (deletedFile), ec);
}

bool PresetFiles::softDeleteFolder (std::string_view bankFolder, std::string_view folder)
{
    const std::string from = libraryFolderPath (bankFolder, folder);
    std::error_code ec;
    if (from.empty() || ! fs::is_directory (sys::pathFromUtf8 (from), ec))
        return false;
    const std::string deleted = std::string (1, library::kDeletedFolderPrefix) + std::string (folder);
    constexpr int kMaxAttempts = 1000;
    for (int n = 1; n <= kMaxAttempts; ++n)
    {
        // n = 1 tries "~Pads", n = 2 "~Pads (2)", and so on up to 1000 names.
        const std::string to = withSlash (bankFolder) + deleted + (n == 1 ? "" : " (" + std::to_string (n) + ")");
        // symlink_status counts even a dangling link as a taken name.
        if (fs::exists (fs::symlink_status (sys::pathFromUtf8 (to), ec)))
            continue;
        fs::rename (sys::pathFromUtf8 (from), sys::pathFromUtf8 (to), ec);
        // Only the first free name is tried; a rename error returns false without trying further
        // names.
        return ! ec;
    }
    return false;
}
} // namespace kelvor
