/*
 * POSIX file helpers. writeAtomically writes a temporary file in the target's folder, then fsyncs
 * it, renames it over the target and fsyncs the folder, so a reader sees the old file or the new
 * one whole. The reads open only regular files, without blocking, and bound how much they read.
 */
#include "sys/Files.h"

#include "sys/common/TemporaryNames.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys::files
{
namespace
{
namespace fs = std::filesystem;

bool writeAll (int fd, const char* data, size_t size) noexcept
{
    // Loops over short writes and retries writes that a signal interrupts.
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

void syncFolder (const fs::path& folder) noexcept
{
    // Syncing the folder makes the rename itself durable; failures here are ignored.
    const int dfd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0)
    {
        ::fsync (dfd);
        ::close (dfd);
    }
}

/// Opens a regular file for reading without blocking on FIFOs or devices.
int openRegular (const fs::path& path, struct stat& st) noexcept
{
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // FIFOs, devices and folders are closed and refused.
    if (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode))
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

std::optional<std::string> readUpTo (int fd, size_t maxBytes)
{
    // The buffer is allocated at full size first, then cut down to what was read.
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

fs::path folderOf (const fs::path& path)
{
    return path.has_parent_path() ? path.parent_path() : fs::path (".");
}
} // namespace

bool writeAtomically (const fs::path& path, std::string_view bytes, mode_t mode) noexcept
{
    try
    {
        // The six 'X's are what mkostemp replaces, so the count matches kTemporaryRandomChars and
        // the name is one removeLeftoverTemporaries recognises.
        std::string temp = (folderOf (path) / (temporaryPrefix (path) + std::string (kTemporaryRandomChars, 'X'))).string();
        const int fd = ::mkostemp (temp.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        // Each step runs only if the ones before it succeeded.
        bool ok = ::fchmod (fd, mode) == 0 && writeAll (fd, bytes.data(), bytes.size()) && ::fsync (fd) == 0;
        // close runs in every case, and a failing close also fails the write, since write errors
        // can first show there.
        ok = (::close (fd) == 0) && ok;
        // Both names are in one folder, so rename replaces the target in one step.
        if (ok && ::rename (temp.c_str(), path.c_str()) == 0)
        {
            syncFolder (folderOf (path));
            return true;
        }
        ::unlink (temp.c_str());
        return false;
    }
    catch (...)
    {
        return false;
    }
}

std::optional<std::string> readPrefix (const fs::path& path, std::size_t maxBytes)
{
    struct stat st {};
    const int fd = openRegular (path, st);
    if (fd < 0)
        return std::nullopt;
    auto out = readUpTo (fd, maxBytes);
    ::close (fd);
    return out;
}

std::optional<std::string> readWhole (const fs::path& path, std::size_t maxBytes)
{
    struct stat st {};
    const int fd = openRegular (path, st);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> out;
    // Files already larger than maxBytes are refused without reading.
    if (st.st_size >= 0 && (size_t) st.st_size <= maxBytes)
    {
        // One byte more than its size tells a file that grew meanwhile.
        out = readUpTo (fd, (size_t) st.st_size + 1);
        // For a size of 100 and a maxBytes of 100, up to 101 bytes are read. Getting 101 means the
        // file grew past the cap, and the result is dropped.
        if (out && out->size() > maxBytes)
            out.reset();
    }
    ::close (fd);
    return out;
}

bool isRegularFile (const fs::path& path) noexcept
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts.
    return ::stat (path.c_str(), &st) == 0 && S_ISREG (st.st_mode);
}
} // namespace sys::files
