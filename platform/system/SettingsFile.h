#pragma once
// The Linux stand-in for one registry key of the user's settings: one
// human-readable text file per key under sys::configDir().
//
//   "SOFTWARE\Tolvane\Kelvr"       -> <configDir>/Kelvr.conf
//   "SOFTWARE\Tolvane\Kelvr\Midi"  -> <configDir>/Kelvr.Midi.conf
//   "SOFTWARE\Tolvane\KELVOR"      -> <configDir>/KELVOR.conf
//
// File format (UTF-8/ANSI bytes, one value per line, '#' starts a comment):
//
//   BankFolderDir = text:/home/u/.local/share/Tolvane/KELVOR Bank Folder
//   Midi Channel = number:3
//
// A value keeps its kind: "text:" (the registry's REG_SZ) or "number:" (REG_DWORD,
// a signed 32-bit decimal; 0..4294967295 is accepted too and wraps). The text
// runs to the end of the line exactly as written (no trimming); in texts and
// names "\\" is a backslash, "\n" a newline, "\r" a carriage return, "\t" a tab
// and "\xHH" any other byte; names also escape '=' and blanks at their ends.
// Value names compare without regard to ASCII case, as in the registry.
// Lines that do not parse are ignored (and dropped by the next write).
//
// Reads take no lock: a file is only ever replaced whole by rename(2). Writes
// are read-modify-write under an advisory flock(2) on "<file>.lock" beside it
// (so writers in different threads or processes never lose each other's
// values); the new content goes to a temporary file in the same folder, is
// fsync'd and renamed over the old file, so a crash never leaves a half-written
// file. Folders are created as needed. Nothing here throws.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sys
{
struct SettingsValue
{
    enum class Kind
    {
        text,
        number
    };
    Kind kind = Kind::text;
    std::string text;    // kind text
    int32_t number = 0;  // kind number

    static SettingsValue ofText (std::string_view t) { return { Kind::text, std::string (t), 0 }; }
    static SettingsValue ofNumber (int32_t n) { return { Kind::number, {}, n }; }
    bool operator== (const SettingsValue&) const = default;
};

/// A cheap change detector: equal stamps mean the file was not replaced.
struct SettingsStamp
{
    bool exists = false;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    uint64_t device = 0;
    bool operator== (const SettingsStamp&) const = default;
};

class SettingsFile
{
public:
    struct Entry
    {
        std::string name;
        SettingsValue value;
    };
    using Entries = std::vector<Entry>;

    /// The file at `file` (its folder is created on the first write); `title`
    /// goes into the comment header (the registry key's name).
    explicit SettingsFile (std::filesystem::path file, std::string title = {});

    /// The file of registry key `key` in `dir`: the components after
    /// "SOFTWARE\Tolvane\" joined with '.', plus ".conf".
    static std::filesystem::path pathForKey (const std::filesystem::path& dir, std::string_view key);
    /// The file of registry key `key` under sys::configDir().
    static SettingsFile forKey (std::string_view key);
    /// The same for an explicit folder.
    static SettingsFile forKey (const std::filesystem::path& dir, std::string_view key);

    const std::filesystem::path& path() const noexcept { return file; }

    /// One value; nullopt when the file or the value is missing (or unreadable).
    std::optional<SettingsValue> read (std::string_view name) const noexcept;
    /// Every value, in file order (empty when the file is missing or unreadable).
    Entries readAll() const noexcept;
    /// Finds `name` in a result of readAll().
    static const SettingsValue* find (const Entries& entries, std::string_view name) noexcept;

    /// Sets one value (replacing one of the same name, whatever its kind).
    /// False when the file could not be written; the old file is then intact.
    bool write (std::string_view name, const SettingsValue& value) noexcept;
    /// Sets several values with one rewrite of the file (all or none).
    bool write (const Entries& values) noexcept;
    bool writeText (std::string_view name, std::string_view text) noexcept;
    bool writeNumber (std::string_view name, int32_t number) noexcept;
    /// Removes one value (true also when it was not there).
    bool remove (std::string_view name) noexcept;

    SettingsStamp stamp() const noexcept;

    /// Parsing and formatting of the file text (exposed for tests).
    static Entries parse (std::string_view content);
    static std::string format (const Entries& entries, std::string_view title);

private:
    enum class ReadResult
    {
        ok,
        missing,
        failed
    };
    ReadResult load (Entries& out) const noexcept;
    /// One value to set, or to remove (value null).
    struct Change
    {
        std::string_view name;
        const SettingsValue* value;
    };
    bool modify (std::span<const Change> changes) noexcept;
    bool replaceFile (const Entries& entries) const;

    std::filesystem::path file;
    std::string title;
};
} // namespace sys
