/*
 * Writes files by way of a temporary file renamed over the target, and reads only regular files,
 * up to a byte limit. writeAtomically names its temporary files so that temporaryTarget can
 * recognise the ones left behind; readPrefix and readWhole share openRegular and readUpTo.
 */
#include "core/presets/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvor::files
{
namespace
{
// Temporary files: "." + target file name + "." + what mkstemp puts in place of the X's.
constexpr char kTemporaryPrefix = '.';
constexpr std::string_view kTemporarySuffix = ".XXXXXX";

bool isLetterOrDigit (char c) noexcept { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Loops because write may store fewer bytes than asked; an interrupted call is retried, and any
// other error fails.
bool writeAll (int fd, const char* data, size_t size) noexcept
{
    while (size > 0)
    {
        const ssize_t n = ::write (fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= (size_t) n;
    }
    return true;
}

/// Opens a regular file for reading without blocking on FIFOs or devices.
int openRegular (const std::filesystem::path& path, struct stat& st) noexcept
{
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The type is checked on the opened descriptor, so it is the file actually opened that must be
    // regular.
    if (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode))
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

std::optional<std::string> readUpTo (int fd, size_t maxBytes)
{
    // The buffer takes maxBytes at once and is shrunk to what was read; end of file ends the loop
    // early.
    std::string out (maxBytes, '\0');
    size_t got = 0;
    while (got < maxBytes)
    {
        const ssize_t n = ::read (fd, out.data() + got, maxBytes - got);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += (size_t) n;
    }
    out.resize (got);
    return out;
}
} // namespace

bool writeAtomically (const std::filesystem::path& path, std::string_view bytes) noexcept
{
    try
    {
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path (".");
        // A hidden name without the preset extension: a library scan never lists it.
        std::string temp = (folder / (kTemporaryPrefix + path.filename().string() + std::string (kTemporarySuffix))).string();
        // mkstemp replaces the six X's in place and creates the file for its owner only, hence the
        // fchmod that follows.
        const int fd = ::mkstemp (temp.data());
        if (fd < 0)
            return false;
        bool ok = ::fchmod (fd, 0644) == 0 && writeAll (fd, bytes.data(), bytes.size()) && ::fsync (fd) == 0;
        // A failed close can still lose written data, so it counts as a failure too.
        ok = (::close (fd) == 0) && ok;
        // On any failure the temporary file is removed and the target stays as it was.
        if (ok && ::rename (temp.c_str(), path.c_str()) == 0)
            return true;
        ::unlink (temp.c_str());
        return false;
    }
    catch (...)
    {
        return false;
    }
}

std::string temporaryTarget (std::string_view fileName)
{
    // random is 6, the X's without their dot; at least 9 characters are needed, so the target name
    // has one character or more. ".Pad.ab12Cd" gives "Pad".
    const size_t random = kTemporarySuffix.size() - 1;
    if (fileName.size() < 2 + kTemporarySuffix.size() || fileName.front() != kTemporaryPrefix
        || fileName[fileName.size() - kTemporarySuffix.size()] != '.')
        return {};
    for (size_t i = fileName.size() - random; i < fileName.size(); ++i)
        if (! isLetterOrDigit (fileName[i]))
            return {};
    return std::string (fileName.substr (1, fileName.size() - 1 - kTemporarySuffix.size()));
}

std::optional<std::string> readPrefix (const std::filesystem::path& path, std::size_t maxBytes)
{
    struct stat st {};
    const int fd = openRegular (path, st);
    if (fd < 0)
        return std::nullopt;
    auto out = readUpTo (fd, maxBytes);
    ::close (fd);
    return out;
}

std::optional<std::string> readWhole (const std::filesystem::path& path, std::size_t maxBytes)
{
    struct stat st {};
    const int fd = openRegular (path, st);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> out;
    // A size beyond maxBytes gives no value without reading anything.
    if (st.st_size >= 0 && (size_t) st.st_size <= maxBytes)
    {
        // One byte more than its size tells a file that grew meanwhile.
        out = readUpTo (fd, (size_t) st.st_size + 1);
        if (out && out->size() > maxBytes)
            out.reset();
    }
    ::close (fd);
    return out;
}

bool isRegularFile (const std::filesystem::path& path) noexcept
{
    struct stat st {};
    return ::stat (path.c_str(), &st) == 0 && S_ISREG (st.st_mode);
}
} // namespace kelvor::files
