/*
 * Keeps one group of named values, each a text or a 32-bit number, in a line-based text file whose
 * name comes from a backslash-separated key. parse and format turn file content into Entries and
 * back, and escape and unescape carry any byte through that round trip, blanks at the edges
 * included. Reading goes through load, which reports a missing file as its own result. Every
 * change goes through modify, which takes the lock file, reloads, applies the changes in order and
 * rewrites the whole file only when something differs. stamp reports what stat sees, so a caller
 * can tell whether the file changed since its last read.
 */
#include "sys/SettingsFile.h"

#include "sys/common/SettingsValueNames.h"
#include "sys/Files.h"
#include "sys/Paths.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sys
{
namespace
{
namespace fs = std::filesystem;

/// A settings file is a handful of lines; anything bigger is not ours.
constexpr int64_t kMaxFileSize = 1 << 20;
/// How long a writer waits for another writer's lock before giving up.
constexpr auto kLockTimeout = std::chrono::seconds (2);

bool isBlank (char c) noexcept { return c == ' ' || c == '\t'; }

std::string_view trim (std::string_view s) noexcept
{
    while (! s.empty() && isBlank (s.front()))
        s.remove_prefix (1);
    while (! s.empty() && isBlank (s.back()))
        s.remove_suffix (1);
    return s;
}

// Writes one byte as \xHH with upper-case digits, so a tab becomes \x09.
void appendHex (std::string& out, unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}

/// Escapes a text (`isName` false) or a value name (`isName` true).
std::string escape (std::string_view s, bool isName)
{
    // Blanks at the end (and, for names, at the start) would be lost to
    // trimming or to editors; they are written as \x20 / \x09.
    size_t lead = 0, trail = s.size();
    // Only names lose leading blanks to trim() in parse. A text keeps them, so for a text lead
    // stays 0.
    if (isName)
        while (lead < s.size() && isBlank (s[lead]))
            ++lead;
    while (trail > lead && isBlank (s[trail - 1]))
        --trail;

    std::string out;
    out.reserve (s.size() + 8);
    // For the name " a=b ", lead is 1 and trail is 4, so the output is \x20a\x3Db\x20. For the
    // text "hi " the output is hi\x20. A tab inside a text is below 0x20, so it becomes \x09
    // wherever it stands.
    for (size_t i = 0; i < s.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char> (s[i]);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7F || i < lead || i >= trail)
            appendHex (out, c);
        else if (isName && (c == '=' || (i == 0 && (c == '#' || c == ';'))))
            appendHex (out, c);
        else
            out += static_cast<char> (c);
    }
    return out;
}

// Returns -1 for a non-hex character, so unescape can leave a malformed \x sequence untouched.
int hexDigit (char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// Undoes escape(); a backslash that starts no known sequence stays as it is.
std::string unescape (std::string_view s)
{
    std::string out;
    out.reserve (s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        // A backslash as the last byte, or \x followed by fewer than two hex digits (as in \x4 at
        // the end), falls through and is copied literally. \t is decoded even though escape never
        // writes it.
        if (s[i] == '\\' && i + 1 < s.size())
        {
            const char e = s[i + 1];
            if (e == '\\') { out += '\\'; ++i; continue; }
            if (e == 'n') { out += '\n'; ++i; continue; }
            if (e == 'r') { out += '\r'; ++i; continue; }
            if (e == 't') { out += '\t'; ++i; continue; }
            if (e == 'x' && i + 3 < s.size() && hexDigit (s[i + 2]) >= 0 && hexDigit (s[i + 3]) >= 0)
            {
                out += static_cast<char> (hexDigit (s[i + 2]) * 16 + hexDigit (s[i + 3]));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Accepts blanks around the digits and an optional sign, but nothing after the digits. Values from
// INT32_MIN to UINT32_MAX pass. Values above INT32_MAX are taken as unsigned, so 4294967295 reads
// as -1 and 2147483648 as INT32_MIN.
std::optional<int32_t> parseNumber (std::string_view s) noexcept
{
    s = trim (s);
    if (! s.empty() && s.front() == '+')
        s.remove_prefix (1);
    int64_t v = 0;
    const auto [end, ec] = std::from_chars (s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    if (v < INT32_MIN || v > int64_t (UINT32_MAX))
        return std::nullopt;
    return static_cast<int32_t> (static_cast<uint32_t> (v)); // a DWORD written unsigned wraps
}

/// An exclusive flock on "<file>.lock", released when the object goes away.
class FileLock
{
public:
    // Retries a non-blocking flock every 2 ms until kLockTimeout has passed. A failed open, or an
    // error other than contention or interruption, ends the attempt at once and ok() stays false.
    // The lock file is created with mode 0600 and stays on disk.
    explicit FileLock (const fs::path& lockPath) noexcept
    {
        fd = ::open (lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
        for (;;)
        {
            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            {
                locked = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() > deadline)
                return;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }
    ~FileLock()
    {
        if (fd >= 0)
            ::close (fd); // also releases the lock
    }
    FileLock (const FileLock&) = delete;
    FileLock& operator= (const FileLock&) = delete;

    bool ok() const noexcept { return locked; }

private:
    int fd = -1;
    bool locked = false;
};

// Turns one key part into text that is used inside a single file name: '/' and NUL become '_'. An
// empty part, ".", or ".." becomes "_".
std::string keyComponent (std::string_view c)
{
    std::string out (c);
    for (char& ch : out)
        if (ch == '/' || ch == 0)
            ch = '_';
    if (out.empty() || out == "." || out == "..")
        out = "_";
    return out;
}
} // namespace

SettingsFile::SettingsFile (std::filesystem::path f, std::string t) : file (std::move (f)), title (std::move (t)) {}

// Splits the key at backslashes and drops empty parts. A leading SOFTWARE and Tolvane pair,
// matched by sameValueName, is dropped only when at least one more part follows.
// SOFTWARE\Tolvane\Foo\Bar gives Foo.Bar.conf in dir, SOFTWARE\Tolvane alone gives
// SOFTWARE.Tolvane.conf, and an empty key gives _.conf.
std::filesystem::path SettingsFile::pathForKey (const std::filesystem::path& dir, std::string_view key)
{
    std::vector<std::string_view> parts;
    while (! key.empty())
    {
        const size_t cut = key.find ('\\');
        const std::string_view part = key.substr (0, cut);
        if (! part.empty())
            parts.push_back (part);
        if (cut == std::string_view::npos)
            break;
        key.remove_prefix (cut + 1);
    }
    size_t first = 0;
    if (parts.size() > 2 && sameValueName (parts[0], "SOFTWARE") && sameValueName (parts[1], "Tolvane"))
        first = 2;
    std::string name;
    for (size_t i = first; i < parts.size(); ++i)
    {
        if (! name.empty())
            name += '.';
        name += keyComponent (parts[i]);
    }
    if (name.empty())
        name = "_";
    return dir / (name + ".conf");
}

SettingsFile SettingsFile::forKey (std::string_view key) { return forKey (configDir(), key); }

// The title keeps the key as it was given; format writes it into the file's header comment.
SettingsFile SettingsFile::forKey (const std::filesystem::path& dir, std::string_view key)
{
    return SettingsFile (pathForKey (dir, key), std::string (key));
}

// Each line is handled on its own. The following are skipped without an error: blank lines, lines
// starting with # or ;, lines without '=', lines with an empty name, lines whose kind is neither
// text: nor number:, and numbers that parseNumber refuses.
SettingsFile::Entries SettingsFile::parse (std::string_view content)
{
    Entries entries;
    while (! content.empty())
    {
        const size_t eol = content.find ('\n');
        std::string_view line = content.substr (0, eol);
        content.remove_prefix (eol == std::string_view::npos ? content.size() : eol + 1);
        if (! line.empty() && line.back() == '\r') // a line end from a Windows editor
            line.remove_suffix (1);

        const std::string_view trimmed = trim (line);
        if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';')
            continue;
        const size_t eq = trimmed.find ('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view rawName = trim (trimmed.substr (0, eq));
        std::string_view rest = trimmed.substr (eq + 1);
        // The value part is taken from the untrimmed line so that a text keeps
        // its blanks; only the blanks between '=' and the kind are skipped.
        rest = line.substr (static_cast<size_t> (rest.data() - line.data()));
        while (! rest.empty() && isBlank (rest.front()))
            rest.remove_prefix (1);
        if (rawName.empty())
            continue;

        SettingsValue value;
        // The kind prefix is matched case-sensitively right after the skipped blanks. Any blanks
        // after "text:" become part of the text.
        if (rest.starts_with ("text:"))
            value = SettingsValue::ofText (unescape (rest.substr (5)));
        else if (rest.starts_with ("number:"))
        {
            const auto n = parseNumber (rest.substr (7));
            if (! n)
                continue;
            value = SettingsValue::ofNumber (*n);
        }
        else
            continue;

        std::string name = unescape (rawName);
        bool replaced = false;
        for (Entry& e : entries) // a repeated name: the last one wins
            if (sameValueName (e.name, name))
            {
                e.value = std::move (value);
                replaced = true;
                break;
            }
        if (! replaced)
            entries.push_back ({ std::move (name), std::move (value) });
    }
    return entries;
}

// Bytes of the title below 0x20 become '?', so the header stays one comment line whatever the key
// holds.
std::string SettingsFile::format (const Entries& entries, std::string_view titleText)
{
    std::string out = "# KELVOR settings";
    if (! titleText.empty())
    {
        out += " (key ";
        for (const char c : titleText) // a comment: shown as it is, one line
            out += (static_cast<unsigned char> (c) < 0x20) ? '?' : c;
        out += ')';
    }
    out += ".\n"
           "# One value per line: <name> = text:<text>  or  <name> = number:<32-bit integer>.\n"
           "# In names and texts \\\\ is a backslash, \\n a newline, \\xHH any other byte.\n";
    for (const Entry& e : entries)
    {
        out += escape (e.name, true);
        if (e.value.kind == SettingsValue::Kind::number)
        {
            out += " = number:";
            out += std::to_string (e.value.number);
        }
        else
        {
            out += " = text:";
            out += escape (e.value.text, false);
        }
        out += '\n';
    }
    return out;
}

// out is cleared first, so it is empty for any result but ok. A missing file, or a path with a
// non-folder in it, gives missing. A file over kMaxFileSize, a read error or an exception gives
// failed.
SettingsFile::ReadResult SettingsFile::load (Entries& out) const noexcept
{
    out.clear();
    const int fd = ::open (file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::missing : ReadResult::failed;
    ReadResult result = ReadResult::failed;
    try
    {
        std::string content;
        char buffer[4096];
        for (;;)
        {
            const ssize_t n = ::read (fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            if (n == 0)
            {
                out = parse (content);
                result = ReadResult::ok;
                break;
            }
            // The check runs before appending, so content never grows past kMaxFileSize and an
            // oversized file ends as failed.
            if (int64_t (content.size()) + n > kMaxFileSize)
                break;
            content.append (buffer, static_cast<size_t> (n));
        }
    }
    catch (...)
    {
        out.clear();
        result = ReadResult::failed;
    }
    ::close (fd);
    return result;
}

// A missing file, an unreadable file and a missing name all give nullopt, so a caller cannot tell
// them apart here.
std::optional<SettingsValue> SettingsFile::read (std::string_view name) const noexcept
{
    try
    {
        Entries entries;
        if (load (entries) != ReadResult::ok)
            return std::nullopt;
        if (const SettingsValue* v = find (entries, name))
            return *v;
    }
    catch (...)
    {
    }
    return std::nullopt;
}

SettingsFile::Entries SettingsFile::readAll() const noexcept
{
    Entries entries;
    if (load (entries) != ReadResult::ok)
        entries.clear();
    return entries;
}

// The Change only points at name and value, so both only need to live until modify returns.
bool SettingsFile::write (std::string_view name, const SettingsValue& value) noexcept
{
    const Change change { name, &value };
    return modify ({ &change, 1 });
}

// The changes are applied in the order of values, so when two entries share a name the later one
// wins.
bool SettingsFile::write (const Entries& values) noexcept
{
    try
    {
        std::vector<Change> changes;
        changes.reserve (values.size());
        for (const Entry& e : values)
            changes.push_back ({ e.name, &e.value });
        return modify (changes);
    }
    catch (...)
    {
        return false;
    }
}

bool SettingsFile::remove (std::string_view name) noexcept
{
    const Change change { name, nullptr };
    return modify ({ &change, 1 });
}

// An empty name rejects the whole batch before any file is touched. The lock is held from before
// the reload until after the rewrite, so two writers cannot both load the old content and
// overwrite each other's change. A missing file counts as empty. A null value removes the name;
// any other value is appended, or replaces the stored value only if it differs.
bool SettingsFile::modify (std::span<const Change> changes) noexcept
{
    try
    {
        for (const Change& c : changes)
            if (c.name.empty())
                return false;
        std::error_code ec;
        fs::create_directories (file.parent_path(), ec);
        if (ec)
            return false;

        FileLock lock (fs::path (file) += ".lock");
        if (! lock.ok())
            return false;

        Entries entries;
        if (load (entries) == ReadResult::failed)
            return false; // never replace a file that could not be read

        bool changed = false;
        for (const Change& c : changes)
        {
            auto it = entries.begin();
            while (it != entries.end() && ! sameValueName (it->name, c.name))
                ++it;
            if (c.value == nullptr)
            {
                if (it == entries.end())
                    continue;
                entries.erase (it);
            }
            else if (it == entries.end())
                entries.push_back ({ std::string (c.name), *c.value });
            else if (it->value == *c.value)
                continue; // unchanged
            else
                it->value = *c.value;
            changed = true;
        }
        // Nothing changed: no rewrite, the change stamp stays.
        return ! changed || replaceFile (entries);
    }
    catch (...)
    {
        return false;
    }
}

bool SettingsFile::replaceFile (const Entries& entries) const
{
    // Temporary files left by a writer that died: under the lock no other
    // writer can be using one.
    files::removeLeftoverTemporaries (file);
    // Settings are private to the user: mode 0600.
    return files::writeAtomically (file, format (entries, title), 0600);
}

// A failed stat leaves exists false and the other fields at their defaults. Times are in
// nanoseconds, so 2 s plus 5 ns gives 2000000005.
SettingsStamp SettingsFile::stamp() const noexcept
{
    SettingsStamp s;
    struct stat st;
    if (::stat (file.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.mtimeNs = int64_t (st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = int64_t (st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.size = st.st_size;
    s.inode = st.st_ino;
    s.device = st.st_dev;
    return s;
}
} // namespace sys
