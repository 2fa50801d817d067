/*
 * Mirrors the tree under source into destination without replacing anything. It creates
 * destination, walks source recursively, recreates each folder, and copies each regular file whose
 * target is absent. Present files are counted as kept rather than copied. A failure on one entry
 * adds one message and the walk goes on.
 */
#include "tools/kelvor-setup/LibraryInstall.h"

#include <system_error>

namespace kelvor::setup
{
namespace fs = std::filesystem;

InstallResult installMissing (const fs::path& source, const fs::path& destination)
{
    InstallResult result;
    std::error_code ec;
    fs::create_directories (destination, ec);
    if (ec)
    {
        result.errors.push_back ("cannot create " + destination.string() + ": " + ec.message());
        return result;
    }
    // A failure of the iterator itself ends the walk; it is reported once, after the loop.
    for (fs::recursive_directory_iterator it (source, ec), end; ! ec && it != end; it.increment (ec))
    {
        const fs::path target = destination / fs::relative (it->path(), source);
        std::error_code step;
        if (it->is_directory (step))
        {
            fs::create_directories (target, step);
        }
        else if (it->is_regular_file (step))
        {
            // symlink_status does not follow links, so a link at the target, even a broken one,
            // counts as present and is kept.
            if (fs::exists (fs::symlink_status (target, step)))
            {
                ++result.kept;
                continue;
            }
            if (fs::copy_file (it->path(), target, fs::copy_options::none, step))
                ++result.copied;
        }
        if (step)
            result.errors.push_back ("cannot install " + target.string() + ": " + step.message());
    }
    if (ec)
        result.errors.push_back ("cannot read " + source.string() + ": " + ec.message());
    return result;
}
} // namespace kelvor::setup
