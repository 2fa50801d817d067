// kelvor-setup --install-library GENERATED_BANK_FOLDER [--replace-bank-folder]
// The set-up step of the factory library: copies the generated library into
// the user's data folder (only what is missing there) and points the
// `BankFolderDir` setting at it, through KELVOR's own settings store. A
// setting that already names another usable library (one the user chose)
// stays, unless --replace-bank-folder asks to replace it.
//
// kelvor-setup --bank-folder
// Prints the bank folder the settings name.
//
// kelvor-setup --install-help USER_GUIDE.html
// Copies the user guide into the user's data folder and points `HelpDir` at
// it (unless HelpDir already names another readable document).

#include "core/presets/LibraryLocation.h"
#include "core/settings/SettingsNames.h"
#include "core/settings/SettingsStore.h"
#include "sys/Files.h"
#include "tools/kelvor-setup/HelpInstall.h"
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
                          "       kelvor-setup --install-help USER_GUIDE.html\n"
                          "       kelvor-setup --bank-folder\n",
                  kReplaceOption);
    return 2;
}

bool sameFolder (const std::string& a, const std::filesystem::path& b)
{
    std::error_code ec;
    return std::filesystem::equivalent (a, b, ec);
}

/// Writes a path setting that must fit its read buffer; false (said) when it cannot.
bool storePath (kelvor::SettingsStore& settings, const char* name, const std::string& path, std::size_t bufferSize)
{
    if (path.size() + 1 > bufferSize)
    {
        std::fprintf (stderr, "kelvor-setup: the path %s is longer than %s can hold\n", path.c_str(), name);
        return false;
    }
    if (! settings.writeText (name, path))
    {
        std::fprintf (stderr, "kelvor-setup: cannot write %s to the settings in %s\n", name, settings.directory().c_str());
        return false;
    }
    std::printf ("kelvor-setup: %s = %s\n", name, path.c_str());
    return true;
}

int installHelp (kelvor::SettingsStore& settings, const char* source)
{
    using namespace kelvor;
    const std::filesystem::path destination = setup::installedHelpDocument();
    const std::string error = setup::installHelpDocument (source, destination);
    if (! error.empty())
    {
        std::fprintf (stderr, "kelvor-setup: %s\n", error.c_str());
        return 1;
    }
    std::printf ("kelvor-setup: user guide in %s\n", destination.c_str());
    // A document the user chose is kept; the default (a folder) or a missing file is replaced.
    const std::string current = settings.readText (settings::kHelpDir, settings::kShortTextBufferSize);
    if (! current.empty() && current != destination.string() && sys::files::isRegularFile (current))
    {
        std::printf ("kelvor-setup: HelpDir keeps %s\n", current.c_str());
        return 0;
    }
    return storePath (settings, settings::kHelpDir, destination.string(), settings::kShortTextBufferSize) ? 0 : 1;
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
    if (argc == 3 && std::strcmp (argv[1], "--install-help") == 0)
        return installHelp (settings, argv[2]);
    const bool replace = argc == 4 && std::strcmp (argv[3], kReplaceOption) == 0;
    if ((argc != 3 && ! replace) || std::strcmp (argv[1], "--install-library") != 0)
        return usage();

    const std::filesystem::path destination = library::factoryBankFolder();
    const setup::InstallResult result = setup::installMissing (argv[2], destination);
    for (const std::string& e : result.errors)
        std::fprintf (stderr, "kelvor-setup: %s\n", e.c_str());
    std::printf ("kelvor-setup: factory library in %s (%d files installed, %d already there and kept)\n",
                 destination.c_str(), result.copied, result.kept);
    const int status = result.errors.empty() ? 0 : 1;

    // A user who chose another library keeps it.
    const std::string chosen = settings.readText (settings::kBankFolderDir, settings::kBankFolderDirBufferSize);
    if (! replace && library::isUsableLibrary (chosen) && ! sameFolder (chosen, destination))
    {
        std::printf ("kelvor-setup: BankFolderDir stays %s (%s points it at %s)\n", chosen.c_str(), kReplaceOption,
                     destination.c_str());
        return status;
    }

    if (! storePath (settings, settings::kBankFolderDir, destination.string(), settings::kBankFolderDirBufferSize))
        return 1;
    return status;
}
