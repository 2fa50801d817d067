// kelvor-setup --install-library GENERATED_BANK_FOLDER [--replace-bank-folder]
// The set-up step of the factory library: copies the generated library into
// the user's data folder (only what is missing there) and points the
// `BankFolderDir` setting at it, through KELVOR's own settings store. A
// setting that already names another usable library (one the user chose)
// stays, unless --replace-bank-folder asks to replace it.
//
// kelvor-setup --bank-folder
// Prints the bank folder the settings name.

#include "core/settings/SettingsNames.h"
#include "core/settings/SettingsStore.h"
#include "tools/kelvor-setup/LibraryInstall.h"

#include <cstdio>
#include <cstring>
#include <system_error>

namespace
{
constexpr char kReplaceOption[] = "--replace-bank-folder";

int usage()
{
    std::fprintf (stderr, "usage: kelvor-setup --install-library GENERATED_BANK_FOLDER [%s]\n"
                          "       kelvor-setup --bank-folder\n",
                  kReplaceOption);
    return 2;
}

bool sameFolder (const std::string& a, const std::filesystem::path& b)
{
    std::error_code ec;
    return std::filesystem::equivalent (a, b, ec);
}
} // namespace

int main (int argc, char** argv)
{
    using namespace kelvor;
    SettingsStore settings;
    if (argc == 2 && std::strcmp (argv[1], "--bank-folder") == 0)
    {
        std::printf ("%s\n", settings.readText (settings::kBankFolderDir, settings::kBankFolderDirBufferSize).c_str());
        return 0;
    }
    const bool replace = argc == 4 && std::strcmp (argv[3], kReplaceOption) == 0;
    if ((argc != 3 && ! replace) || std::strcmp (argv[1], "--install-library") != 0)
        return usage();

    const std::filesystem::path destination = setup::installedBankFolder();
    const setup::InstallResult result = setup::installMissing (argv[2], destination);
    for (const std::string& e : result.errors)
        std::fprintf (stderr, "kelvor-setup: %s\n", e.c_str());
    std::printf ("kelvor-setup: factory library in %s (%d files installed, %d already there and kept)\n",
                 destination.c_str(), result.copied, result.kept);
    const int status = result.errors.empty() ? 0 : 1;

    // A user who chose another library keeps it.
    const std::string chosen = settings.readText (settings::kBankFolderDir, settings::kBankFolderDirBufferSize);
    if (! replace && setup::isUsableLibrary (chosen) && ! sameFolder (chosen, destination))
    {
        std::printf ("kelvor-setup: BankFolderDir stays %s (%s points it at %s)\n", chosen.c_str(), kReplaceOption,
                     destination.c_str());
        return status;
    }

    const std::string folder = destination.string();
    if (folder.size() + 1 > settings::kBankFolderDirBufferSize)
    {
        std::fprintf (stderr, "kelvor-setup: the path %s is longer than BankFolderDir can hold\n", folder.c_str());
        return 1;
    }
    if (! settings.writeText (settings::kBankFolderDir, folder))
    {
        std::fprintf (stderr, "kelvor-setup: cannot write BankFolderDir to the settings in %s\n", settings.directory().c_str());
        return 1;
    }
    std::printf ("kelvor-setup: BankFolderDir = %s\n", folder.c_str());
    return status;
}
