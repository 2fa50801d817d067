/*
 * Decides where the plug-in's library and user guide come from. The folder from the settings is
 * used when it is usable, otherwise the copy in the user's data folder. A system-wide install is
 * the source that provideUserLibrary copies or updates from, leaving a notice for the editor.
 */
#include "core/presets/LibraryLocation.h"

#include "core/presets/FactoryUpdate.h"
#include "core/presets/LibraryNames.h"
#include "sys/Files.h"
#include "sys/Paths.h"

#include <cstdio>

#include <system_error>

namespace kelvor::library
{
namespace fs = std::filesystem;

namespace
{
constexpr char kBankFolderName[] = "KELVOR Bank Folder";
}

fs::path factoryBankFolder() { return sys::dataDir() / kBankFolderName; }

bool isUsableLibrary (const std::string& bankFolderDir)
{
    std::error_code ec;
    return isBankFolderPath (bankFolderDir) && fs::is_directory (sys::pathFromUtf8 (bankFolderDir) / sys::pathFromUtf8 (kIntroductionFolder), ec);
}

std::string startupBankFolder (const std::string& configured)
{
    if (isUsableLibrary (configured))
        return configured;
    std::string factory = sys::utf8FromPath (factoryBankFolder());
    if (! isUsableLibrary (factory))
        return configured;
    // Keeps the trailing slash of the setting: "X Bank Folder/" falling back gives the factory
    // path plus '/'.
    if (! configured.empty() && configured.back() == '/')
        factory += '/';
    return factory;
}

fs::path systemFactoryBankFolder()
{
    for (const fs::path& dir : sys::systemDataDirs())
    {
        const fs::path folder = dir / kSystemDataSubfolder / kBankFolderName;
        if (isUsableLibrary (sys::utf8FromPath (folder)))
            return folder;
    }
    return {};
}

fs::path factoryNoticeFile() { return sys::dataDir() / "KELVOR Library Notice.txt"; }

void provideUserLibrary()
{
    const fs::path factory = systemFactoryBankFolder();
    const fs::path mine = factoryBankFolder();
    std::error_code ec;
    // Nothing is done without a system library, or when it is the user's folder itself. If the
    // comparison fails, for example because the user folder does not exist yet, the update runs.
    if (factory.empty() || fs::equivalent (factory, mine, ec))
        return;
    const FactoryUpdate update = updateFromFactory (factory, mine, sys::dataDir() / "KELVOR Factory Files.txt");
    const std::string text = update.notice (mine);
    // The text goes to standard error only when it cannot be left in the notice file.
    if (! FactoryNotice (factoryNoticeFile()).leave (text) && ! text.empty())
        std::fprintf (stderr, "KELVOR: %s\n", text.c_str()); // said at least once
}

std::string startupHelpDocument (const std::string& configured)
{
    // Order: the configured file, then the user's data folder, then each system data folder in
    // turn.
    if (! configured.empty() && sys::files::isRegularFile (sys::pathFromUtf8 (configured)))
        return configured;
    std::vector<fs::path> places { sys::dataDir() / kUserGuideFileName };
    for (const fs::path& dir : sys::systemDataDirs())
        places.push_back (dir / kSystemDataSubfolder / kUserGuideFileName);
    for (const fs::path& guide : places)
        if (sys::files::isRegularFile (guide))
            return sys::utf8FromPath (guide);
    return configured;
}
} // namespace kelvor::library
