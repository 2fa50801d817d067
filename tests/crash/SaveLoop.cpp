// kelvor-save-loop BANK_FOLDER CONFIG_FOLDER FIRST_VERSION
//
// Saves, version after version, a preset (with its backup), the star list,
// settings values and a controller-map file the way the plug-in saves them,
// until it is killed.
// Writes "ready" to standard output once it has started writing. The kill
// test (CrashSafetyTests.cpp) kills it with SIGKILL at random moments.

#include "SaveVersions.h"

#include "core/midi/EcsFile.h"
#include "core/model/TextCodec.h"
#include "core/presets/LibraryNames.h"
#include "core/presets/PresetFile.h"
#include "core/presets/StarList.h"
#include "core/settings/SettingsNames.h"
#include "core/settings/SettingsStore.h"
#include "sys/Dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace kelvor;
using namespace crashtest;

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: kelvor-save-loop BANK_FOLDER CONFIG_FOLDER FIRST_VERSION\n");
        return 2;
    }
    const std::string bank = argv[1];
    const std::filesystem::path ecsPath = std::filesystem::path (argv[2]) / kEcsFile;
    SettingsStore settings (argv[2]);
    const int64_t first = std::atoll (argv[3]);
    sys::HeadlessDialogs dialogs;
    PresetFiles files (dialogs);
    const std::string presetPath = presetFilePath (bank, kFolder, kPreset, library::kPresetExtension);

    bool announced = false;
    for (int64_t k = first;; ++k)
    {
        // The preset, as Save writes it (the write copies the old file to its backup first).
        ProgramRecord record {};
        record.values[1] = presetValue (k);
        for (int slot = 40; slot < 60; ++slot)
            record.values[(size_t) slot] = presetValue (k);
        if (! files.write (kFolder, kPreset, presetPath, record, false, true))
            return 1;

        // The star list, as a star toggle writes it.
        std::vector<library::KeyParts> stars;
        for (int i : starredIn (k))
            stars.push_back ({ kStarFolder, starPresetName (i) });
        if (! writeStarList (bank + "/" + std::string (library::kStarFileName), stars))
            return 1;

        // Settings, as the settings menu and MIDI learn write them.
        if (! settings.writeText (settings::kHelpDir, helpText (k)) || ! settings.writeNumber (settings::kMidiChannel, (int32_t) (k % 17))
            || ! settings.writeMapEntry ((int) (k % 129), (int32_t) (k % 256)))
            return 1;

        // A controller-map file, as "Save ECS File" writes it.
        if (! ecs::writeFile (ecsPath, ecsEntries (k)))
            return 1;

        if (! announced)
        {
            std::puts ("ready");
            std::fflush (stdout);
            announced = true;
        }
    }
}
