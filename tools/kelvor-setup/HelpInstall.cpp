/*
 * Locates and installs the user guide. installedHelpDocument joins the data folder with the
 * guide's file name. installHelpDocument reads the source whole, creates the destination's folders
 * and writes the copy atomically. It returns an empty string on success, or text naming the first
 * step that failed.
 */
#include "tools/kelvor-setup/HelpInstall.h"

#include "core/presets/LibraryLocation.h"
#include "sys/Files.h"
#include "sys/Paths.h"

#include <system_error>

namespace kelvor::setup
{
namespace
{
/// A user guide is a few kilobytes; anything far larger is not the guide.
constexpr std::size_t kMaxGuideBytes = 4 * 1024 * 1024;
} // namespace

std::filesystem::path installedHelpDocument() { return sys::dataDir() / library::kUserGuideFileName; }

std::string installHelpDocument (const std::filesystem::path& source, const std::filesystem::path& destination)
{
    const auto bytes = sys::files::readWhole (source, kMaxGuideBytes);
    if (! bytes)
        return "cannot read the user guide " + source.string();
    std::error_code ec;
    // create_directories reports no error when the folder already exists, so a guide that is
    // already installed is simply replaced by the atomic write.
    std::filesystem::create_directories (destination.parent_path(), ec);
    if (ec)
        return "cannot create " + destination.parent_path().string() + ": " + ec.message();
    if (! sys::files::writeAtomically (destination, *bytes))
        return "cannot write " + destination.string();
    return {};
}
} // namespace kelvor::setup
