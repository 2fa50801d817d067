#include "core/presets/LibraryLocation.h"

#include "core/presets/LibraryNames.h"
#include "sys/Paths.h"

#include <system_error>

namespace kelvor::library
{
namespace fs = std::filesystem;

fs::path factoryBankFolder() { return sys::dataDir() / "KELVOR Bank Folder"; }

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
    if (! configured.empty() && configured.back() == '/')
        factory += '/';
    return factory;
}
} // namespace kelvor::library
