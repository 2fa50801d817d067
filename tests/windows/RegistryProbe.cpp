// kelvor-registry-probe: uses the settings store exactly as the plug-in does
// (the default store, so the real keys under HKEY_CURRENT_USER), for
// registry-kinds.sh, which runs it in the build's own Wine prefix and reads
// the registry back with `wine reg query`.
//
//   kelvor-registry-probe write   start-up defaults, then a number, a flag and a map entry
//   kelvor-registry-probe read    prints what the store reads, one "name=value" a line

#include "core/settings/SettingsStore.h"

#include <cstdio>
#include <cstring>

int main (int argc, char** argv)
{
    namespace names = kelvor::settings;
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: kelvor-registry-probe write|read\n");
        return 2;
    }
    kelvor::SettingsStore store;
    if (std::strcmp (argv[1], "write") == 0)
    {
        store.startUp();
        const bool ok = store.writeNumber (names::kMidiChannel, 3) && store.writeFlag (names::kMidiPreset, false)
                        && store.writeMapEntry (5, 19) && store.setScreenSize (1);
        return ok ? 0 : 1;
    }
    const kelvor::MidiSwitches m = store.readMidiSwitches();
    const kelvor::StartupSettings s = store.startUp();
    std::printf ("channelFilter=%d\nmidiPreset=%d\nmidiBank=%d\nmidiCapture=%d\nscreenSize=%d\nbankFolderDir=%s\nmap5=%d\n",
                 (int) m.midiChannel, (int) m.midiPreset, (int) m.midiBank, (int) m.midiCapture, store.readScreenSize(),
                 s.bankFolderDir.c_str(), (int) s.controllerMap[5]);
    return 0;
}
