/*
 * Builds and recognises the names of writeAtomically's temporary files, and deletes a target's
 * leftover temporaries. The name has the form "." + target name + marker + six random characters.
 */
#include "sys/common/TemporaryNames.h"

#include "sys/Files.h"
#include "sys/Paths.h"

namespace sys::files
{
namespace fs = std::filesystem;

std::string temporaryPrefix (const fs::path& target)
{
    // For "Kelvr.conf" the prefix is ".Kelvr.conf.tmp-".
    return "." + utf8FromPath (target.filename()) + std::string (kTemporaryMarker);
}

bool isTemporaryName (std::string_view name) noexcept
{
    // At least 12 bytes are needed: the dot, the 5-byte marker and 6 random characters. The marker
    // must sit right before the last six characters.
    if (name.size() < 1 + kTemporaryMarker.size() + kTemporaryRandomChars || name.front() != '.')
        return false;
    return name.substr (name.size() - kTemporaryRandomChars - kTemporaryMarker.size(), kTemporaryMarker.size())
           == kTemporaryMarker;
}

void removeLeftoverTemporaries (const fs::path& target) noexcept
{
    try
    {
        const std::string prefix = temporaryPrefix (target);
        // A bare file name means the current folder.
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path (".");
        std::error_code ec;
        // An error opening or advancing the listing ends the loop silently.
        for (fs::directory_iterator it (folder, ec), end; ! ec && it != end; it.increment (ec))
        {
            const std::string name = utf8FromPath (it->path().filename());
            // The exact length removes ".Kelvr.conf.tmp-a1B2c3", but not ".Kelvr.conf.tmp-old" or
            // names longer than the six random characters.
            if (name.starts_with (prefix) && name.size() == prefix.size() + kTemporaryRandomChars)
            {
                std::error_code ignored;
                fs::remove (it->path(), ignored);
            }
        }
    }
    catch (...)
    {
    }
}
} // namespace sys::files
