#include "sys/Files.h"

#include "sys/Paths.h"
#include "sys/common/TemporaryNames.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace sys::files
{
namespace
{
namespace fs = std::filesystem;

struct Handle
{
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle (h);
    }
    bool valid() const noexcept { return h != INVALID_HANDLE_VALUE; }
};

bool writeAll (HANDLE h, const char* data, size_t size) noexcept
{
    while (size > 0)
    {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : (DWORD) size;
        DWORD written = 0;
        if (! WriteFile (h, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

fs::path folderOf (const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path (L"."); }

/// Six characters from the tick count, the process and a counter: enough to
/// keep concurrent writers apart; a name that exists already is simply retried.
std::wstring randomSuffix (unsigned attempt)
{
    static std::atomic<unsigned> counter { 0 };
    unsigned long long v = GetTickCount64() * 2654435761ull ^ ((unsigned long long) GetCurrentProcessId() << 20)
                           ^ ((unsigned long long) counter.fetch_add (1) * 40503u) ^ attempt;
    static constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring out;
    for (size_t i = 0; i < kTemporaryRandomChars; ++i)
    {
        out.push_back (kAlphabet[v % 36]);
        v /= 36;
    }
    return out;
}

/// Opens a file for reading that is a plain file on a disk (not a folder, a
/// device such as CON or a pipe); other writers and renames are not blocked.
bool openRegular (const fs::path& path, Handle& file, unsigned long long& size) noexcept
{
    file.h = CreateFileW (path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (! file.valid() || GetFileType (file.h) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info {};
    if (! GetFileInformationByHandle (file.h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    size = ((unsigned long long) info.nFileSizeHigh << 32) | info.nFileSizeLow;
    return true;
}

/// Reads at most maxBytes into `out`; false on a read error.
bool readUpTo (HANDLE h, size_t maxBytes, std::string& out)
{
    out.assign (maxBytes, '\0');
    size_t got = 0;
    while (got < maxBytes)
    {
        const size_t want = maxBytes - got;
        DWORD n = 0;
        if (! ReadFile (h, out.data() + got, want > (1u << 30) ? (1u << 30) : (DWORD) want, &n, nullptr))
            return false;
        if (n == 0)
            break;
        got += n;
    }
    out.resize (got);
    return true;
}
} // namespace

bool writeAtomically (const fs::path& path, std::string_view bytes, mode_t) noexcept
{
    // Windows files take their permissions from the folder: the mode is not used.
    try
    {
        const fs::path folder = folderOf (path);
        const std::string prefix = temporaryPrefix (path);
        fs::path temp;
        Handle file;
        for (unsigned attempt = 0; attempt < 16 && ! file.valid(); ++attempt)
        {
            temp = folder / (pathFromUtf8 (prefix).native() + randomSuffix (attempt));
            // Not inheritable (no security attributes), so a program started
            // meanwhile never holds the file open.
            file.h = CreateFileW (temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (! file.valid() && GetLastError() != ERROR_FILE_EXISTS)
                return false;
        }
        if (! file.valid())
            return false;
        bool ok = writeAll (file.h, bytes.data(), bytes.size()) && FlushFileBuffers (file.h);
        ok = CloseHandle (file.h) && ok;
        file.h = INVALID_HANDLE_VALUE;
        if (ok && MoveFileExW (temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DeleteFileW (temp.c_str());
        return false;
    }
    catch (...)
    {
        return false;
    }
}

std::optional<std::string> readPrefix (const fs::path& path, std::size_t maxBytes)
{
    Handle file;
    unsigned long long size = 0;
    std::string out;
    if (! openRegular (path, file, size) || ! readUpTo (file.h, maxBytes, out))
        return std::nullopt;
    return out;
}

std::optional<std::string> readWhole (const fs::path& path, std::size_t maxBytes)
{
    Handle file;
    unsigned long long size = 0;
    std::string out;
    // One byte more than its size tells a file that grew meanwhile.
    if (! openRegular (path, file, size) || size > maxBytes || ! readUpTo (file.h, (size_t) size + 1, out)
        || out.size() > maxBytes)
        return std::nullopt;
    return out;
}

bool isRegularFile (const fs::path& path) noexcept
{
    // Opened for no access at all (so no other program's sharing mode stands
    // in the way), only to ask what it is: a plain file on a disk, not a
    // folder or a device such as CON.
    Handle file;
    file.h = CreateFileW (path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (! file.valid() || GetFileType (file.h) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info {};
    return GetFileInformationByHandle (file.h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
} // namespace sys::files
