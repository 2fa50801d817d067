// sys::SettingsFile on Windows: one registry key under HKEY_CURRENT_USER.
//
// Texts are REG_SZ, numbers REG_DWORD. Every operation opens the key, reads
// or writes, and closes it again, so every instance in every process sees a
// change at its next read. Texts are UTF-8 inside KELVOR and UTF-16 in the
// registry (the wide-character calls), so folder names outside the ANSI code
// page survive. A text is written with a byte count that does not include a
// terminating zero; a reader takes a stored text with or without one.
//
// What the registry holds is outside data: a value of another type, a number
// of another size, or a value larger than kMaxValueBytes reads as missing, so
// the store's rules turn it into the value's default.
//
// A store for the default settings folder (no KELVOR_CONFIG_DIR) uses the
// keys themselves ("SOFTWARE\Tolvane\Kelvr", ...). A store for any other folder
// (tests, an explicit KELVOR_CONFIG_DIR) uses a key of its own under
// "SOFTWARE\Tolvane\KELVOR Settings Sets\<hash of the folder>\", so that such
// a store never reads or changes the user's real settings.

#include "sys/SettingsFile.h"

#include "WideText.h"
#include "sys/Paths.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace sys
{
namespace
{
namespace fs = std::filesystem;

/// The longest value read (the longest text KELVOR stores is 255 characters).
constexpr DWORD kMaxValueBytes = 64 * 1024;
/// The most values a key is read with (the controller map has 129).
constexpr DWORD kMaxValues = 4096;

constexpr wchar_t kSettingsSetsKey[] = L"SOFTWARE\\Tolvane\\KELVOR Settings Sets\\";

class Key
{
public:
    Key (const fs::path& key, bool forWriting) noexcept
    {
        const LONG rc = forWriting ? RegCreateKeyExW (HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                      KEY_WRITE | KEY_QUERY_VALUE, nullptr, &h, nullptr)
                                   : RegOpenKeyExW (HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h);
        if (rc != ERROR_SUCCESS)
            h = nullptr;
    }
    ~Key()
    {
        if (h != nullptr)
            RegCloseKey (h);
    }
    Key (const Key&) = delete;
    Key& operator= (const Key&) = delete;

    explicit operator bool() const noexcept { return h != nullptr; }
    HKEY get() const noexcept { return h; }

private:
    HKEY h = nullptr;
};

/// A value as the registry holds it, turned into a settings value; nothing
/// for a type or size that is not ours.
std::optional<SettingsValue> decode (DWORD type, const std::vector<BYTE>& data)
{
    if (type == REG_DWORD && data.size() == sizeof (DWORD))
    {
        DWORD v = 0;
        memcpy (&v, data.data(), sizeof v);
        return SettingsValue::ofNumber ((int32_t) v);
    }
    if (type == REG_SZ)
    {
        std::wstring text (data.size() / sizeof (wchar_t), L'\0');
        memcpy (text.data(), data.data(), text.size() * sizeof (wchar_t));
        // The reader's buffer is zero-filled: the text ends at its first zero.
        text.resize (std::min (text.size(), text.find (L'\0')));
        return SettingsValue::ofText (win::utf8 (text));
    }
    return std::nullopt;
}

std::optional<SettingsValue> readValue (HKEY key, const std::wstring& name)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW (key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size > kMaxValueBytes)
        return std::nullopt;
    std::vector<BYTE> data (size);
    // A value that grew in between fails with ERROR_MORE_DATA: read as missing.
    if (RegQueryValueExW (key, name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize (size);
    return decode (type, data);
}

bool writeValue (HKEY key, const std::string& name, const SettingsValue& value)
{
    const std::wstring wname = win::wide (name);
    if (value.kind == SettingsValue::Kind::number)
    {
        const DWORD v = (DWORD) value.number;
        return RegSetValueExW (key, wname.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*> (&v), sizeof v) == ERROR_SUCCESS;
    }
    // A text is stored up to its first zero byte, without counting a terminator.
    const std::wstring text = win::wide (std::string_view (value.text).substr (0, value.text.find ('\0')));
    return RegSetValueExW (key, wname.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*> (text.c_str()),
                           (DWORD) (text.size() * sizeof (wchar_t)))
           == ERROR_SUCCESS;
}

/// FNV-1a of the folder's name: the key of a store for that folder.
std::wstring folderHash (const fs::path& dir)
{
    unsigned long long h = 14695981039346656037ull;
    for (const unsigned char c : utf8FromPath (dir.lexically_normal()))
    {
        h ^= c;
        h *= 1099511628211ull;
    }
    wchar_t buffer[17];
    swprintf (buffer, 17, L"%016llx", h);
    return buffer;
}

bool isDefaultFolder (const fs::path& dir)
{
    std::error_code ec;
    return win::environment (L"KELVOR_CONFIG_DIR").empty()
           && (dir == configDir() || fs::equivalent (dir, configDir(), ec));
}
} // namespace

SettingsFile::SettingsFile (fs::path f, std::string t) : file (std::move (f)), title (std::move (t)) {}

fs::path SettingsFile::pathForKey (const fs::path& dir, std::string_view key)
{
    const std::wstring k = win::wide (key);
    return isDefaultFolder (dir) ? fs::path (k) : fs::path (kSettingsSetsKey + folderHash (dir) + L"\\" + k);
}

SettingsFile SettingsFile::forKey (std::string_view key) { return forKey (configDir(), key); }

SettingsFile SettingsFile::forKey (const fs::path& dir, std::string_view key)
{
    return SettingsFile (pathForKey (dir, key), std::string (key));
}

std::optional<SettingsValue> SettingsFile::read (std::string_view name) const noexcept
{
    try
    {
        Key key (file, false);
        return key ? readValue (key.get(), win::wide (name)) : std::nullopt;
    }
    catch (...)
    {
        return std::nullopt;
    }
}

SettingsFile::Entries SettingsFile::readAll() const noexcept
{
    Entries out;
    try
    {
        Key key (file, false);
        if (! key)
            return out;
        for (DWORD i = 0; i < kMaxValues; ++i)
        {
            wchar_t name[16384];
            DWORD nameLength = 16384;
            if (RegEnumValueW (key.get(), i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            const std::wstring wname (name, nameLength);
            if (auto v = readValue (key.get(), wname))
                out.push_back ({ win::utf8 (wname), std::move (*v) });
        }
    }
    catch (...)
    {
        out.clear();
    }
    return out;
}

bool SettingsFile::write (std::string_view name, const SettingsValue& value) noexcept
{
    try
    {
        return write (Entries { { std::string (name), value } });
    }
    catch (...)
    {
        return false;
    }
}

bool SettingsFile::write (const Entries& values) noexcept
{
    // One opening of the key for the whole batch; a value already stored as
    // it is now is not written again, so the key's change time stays put.
    try
    {
        Key key (file, true);
        if (! key)
            return false;
        bool ok = true;
        for (const Entry& e : values)
            if (readValue (key.get(), win::wide (e.name)) != e.value)
                ok = writeValue (key.get(), e.name, e.value) && ok;
        return ok;
    }
    catch (...)
    {
        return false;
    }
}

bool SettingsFile::remove (std::string_view name) noexcept
{
    try
    {
        HKEY h = nullptr;
        const LONG rc = RegOpenKeyExW (HKEY_CURRENT_USER, file.c_str(), 0, KEY_SET_VALUE, &h);
        if (rc == ERROR_FILE_NOT_FOUND)
            return true;
        if (rc != ERROR_SUCCESS)
            return false;
        const LONG del = RegDeleteValueW (h, win::wide (name).c_str());
        RegCloseKey (h);
        return del == ERROR_SUCCESS || del == ERROR_FILE_NOT_FOUND;
    }
    catch (...)
    {
        return false;
    }
}

SettingsStamp SettingsFile::stamp() const noexcept
{
    SettingsStamp s;
    Key key (file, false);
    FILETIME written {};
    DWORD values = 0;
    if (! key
        || RegQueryInfoKeyW (key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, &written)
               != ERROR_SUCCESS)
        return s;
    s.exists = true;
    s.mtimeNs = (int64_t) ((((unsigned long long) written.dwHighDateTime << 32) | written.dwLowDateTime) * 100ull);
    s.size = values;
    return s;
}
} // namespace sys
