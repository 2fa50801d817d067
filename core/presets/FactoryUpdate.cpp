/*
 * Brings a read-only factory library into the user's bank folder and keeps a record of each
 * factory file's path and content hash from the last update, so a later run can tell a file the
 * user left alone from one they changed or deleted. updateFromFactory reads that record, walks the
 * factory tree, chooses per file whether to copy, replace, skip or keep, and writes the record
 * again afterwards. FactoryUpdate::notice turns the counts into text for the user, and
 * FactoryNotice keeps that text in a file until an editor reads it.
 */
#include "core/presets/FactoryUpdate.h"

#include "sys/Files.h"
#include "sys/Paths.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <system_error>

namespace kelvor::library
{
namespace fs = std::filesystem;

namespace
{
/// The first line of a record file.
constexpr char kRecordHeader[] = "KELVOR factory files 1";
/// No factory file is larger; a larger one is not the library's.
constexpr std::size_t kMaxFactoryFile = 1 << 20;
// Size cap for the record file, and also for the notice file that FactoryNotice::waiting reads.
constexpr std::size_t kMaxRecord = 4 << 20;
/// The kept presets a notice names; the rest are counted.
constexpr std::size_t kNamedInNotice = 10;

/// FNV-1a, 64 bits: enough to tell whether a small file still has the
/// content an update wrote.
std::uint64_t contentHash (const std::string& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

using Record = std::map<std::string, std::uint64_t>; // path inside the bank folder (UTF-8, '/') -> hash

// A missing, unreadable or wrongly headed file gives an empty record, so every factory file counts
// as never brought; bad lines are skipped one by one, and a later line for a path overwrites an
// earlier one.
Record readRecord (const fs::path& file)
{
    Record record;
    const auto text = sys::files::readWhole (file, kMaxRecord);
    if (! text)
        return record;
    std::istringstream in (*text);
    std::string line;
    if (! std::getline (in, line) || line != kRecordHeader)
        return record;
    while (std::getline (in, line))
    {
        // "<16 hex digits> <path>"
        if (line.size() < 18 || line[16] != ' ')
            continue;
        std::uint64_t h = 0;
        if (std::sscanf (line.c_str(), "%16llx", reinterpret_cast<unsigned long long*> (&h)) != 1)
            continue;
        // The path is everything after the 17th character, spaces included; the size check above
        // makes it at least one character long.
        record[line.substr (17)] = h;
    }
    return record;
}

// Writes the lines in map order, each hash as 16 zero-padded hex digits, which is the form
// readRecord parses.
bool writeRecord (const fs::path& file, const Record& record)
{
    std::string text = std::string (kRecordHeader) + "\n";
    for (const auto& [path, h] : record)
    {
        char hex[17];
        std::snprintf (hex, sizeof hex, "%016llx", static_cast<unsigned long long> (h));
        text += std::string (hex) + " " + path + "\n";
    }
    return sys::files::writeAtomically (file, text);
}

/// The path inside the bank folder as the record keeps it: UTF-8, '/' between the parts.
std::string insidePath (const fs::path& relative)
{
    std::string text;
    for (const fs::path& part : relative)
        text += (text.empty() ? "" : "/") + sys::utf8FromPath (part);
    return text;
}

bool copyInto (const fs::path& target, const std::string& bytes, std::vector<std::string>& errors)
{
    std::error_code ec;
    fs::create_directories (target.parent_path(), ec);
    if (! ec && sys::files::writeAtomically (target, bytes))
        return true;
    errors.push_back ("cannot write " + sys::utf8FromPath (target));
    return false;
}
} // namespace

FactoryUpdate updateFromFactory (const fs::path& factory, const fs::path& bankFolder, const fs::path& record)
{
    FactoryUpdate update;
    std::error_code ec;
    // An error from exists also counts as having no record. recordChanged starts true on a first
    // copy, so the record is written even when nothing was copied, and the next start is not a
    // first one.
    update.firstCopy = ! fs::exists (record, ec);
    Record known = readRecord (record);
    bool recordChanged = update.firstCopy;

    for (fs::recursive_directory_iterator it (factory, ec), end; ! ec && it != end; it.increment (ec))
    {
        std::error_code step;
        if (! it->is_regular_file (step) || sys::files::isTemporaryName (sys::utf8FromPath (it->path().filename())))
            continue;
        const std::string inside = insidePath (fs::relative (it->path(), factory, step));
        const auto bytes = sys::files::readWhole (it->path(), kMaxFactoryFile);
        if (! bytes)
        {
            update.errors.push_back ("cannot read " + sys::utf8FromPath (it->path()));
            continue;
        }
        const std::uint64_t h = contentHash (*bytes);
        const auto before = known.find (inside);
        const bool recorded = before != known.end();
        // The factory version was already handled on an earlier start, whatever the user did
        // since, so the bank folder is not looked at.
        if (recorded && before->second == h)
            continue; // this version brought it already

        const fs::path target = bankFolder / sys::pathFromUtf8 (inside);
        // symlink_status counts a link as present even when it points nowhere.
        const bool present = fs::exists (fs::symlink_status (target, step));
        if (! present && ! recorded)
        {
            // A copy that failed is not recorded: the next start tries again.
            if (! copyInto (target, *bytes, update.errors))
                continue;
            ++update.added;
        }
        else if (! present)
        {
            // Deleted by the user after an earlier update brought it.
        }
        else if (const auto mine = sys::files::readWhole (target, kMaxFactoryFile); mine && contentHash (*mine) == h)
        {
            // Already the new version.
        }
        else if (recorded && mine && contentHash (*mine) == before->second)
        {
            // Here the user's file still has the hash the last update recorded. Example: the
            // record holds H1, the factory now has H2 and the user's file hashes to H1, so the
            // file is replaced, updated goes up by one and the record takes H2. A failed copy
            // leaves H1 recorded, so the next start tries again.
            if (! copyInto (target, *bytes, update.errors))
                continue;
            ++update.updated;
        }
        else
        {
            // The user changed the file, the file is the user's own and was never recorded, or it
            // cannot be read within the size cap.
            update.kept.push_back (inside);
        }
        // Every outcome that gets here records the new hash, a deleted or kept file included, so
        // this file is not handled or reported again until the factory version changes.
        known[inside] = h;
        recordChanged = true;
    }
    std::sort (update.kept.begin(), update.kept.end());
    if (ec)
        update.errors.push_back ("cannot read the factory library " + sys::utf8FromPath (factory) + ": " + ec.message());
    if (recordChanged && ! writeRecord (record, known))
        update.errors.push_back ("cannot write " + sys::utf8FromPath (record));
    return update;
}

// A first copy with nothing kept is announced only when something was added. Example: 13 kept
// files name the first 10 in sorted order, then "and 3 more". Errors are appended in every case.
std::string FactoryUpdate::notice (const fs::path& bankFolder) const
{
    const std::string folder = "\"" + sys::utf8FromPath (bankFolder) + "\"";
    std::string text;
    if (firstCopy && kept.empty())
    {
        if (added > 0)
            text = "KELVOR has put its factory presets into your own bank folder " + folder + ".";
    }
    else if (added > 0 || updated > 0 || ! kept.empty())
    {
        text = "KELVOR's factory library was updated in your bank folder " + folder + ": " + std::to_string (added)
               + " new and " + std::to_string (updated) + " changed factory presets were installed.";
        if (! kept.empty())
        {
            text += "\nThese presets you changed were kept as they are; the new factory version was not installed over them:";
            for (std::size_t i = 0; i < kept.size() && i < kNamedInNotice; ++i)
                text += "\n  " + kept[i];
            if (kept.size() > kNamedInNotice)
                text += "\n  and " + std::to_string (kept.size() - kNamedInNotice) + " more";
        }
    }
    if (! errors.empty())
    {
        text += std::string (text.empty() ? "" : "\n") + "Some factory presets could not be installed:";
        for (const std::string& e : errors)
            text += "\n  " + e;
    }
    return text;
}

// Empty text succeeds without touching the file. Otherwise the text is appended after a blank line
// to the message already waiting, so notices from several starts are shown together.
bool FactoryNotice::leave (const std::string& text) const
{
    if (text.empty())
        return true;
    const std::string before = waiting();
    return sys::files::writeAtomically (file, before.empty() ? text : before + "\n\n" + text);
}

std::string FactoryNotice::waiting() const { return sys::files::readWhole (file, kMaxRecord).value_or (std::string()); }
} // namespace kelvor::library
