// The build step that writes KELVOR.lv2's manifest.ttl, dsp.ttl and ui.ttl:
// JUCE's helper program, which loads the built LV2 binary and asks it for
// them. Loading the plug-in loads the core, which reads its settings and its
// preset library; on the builder's own home folder the files would depend on
// what that machine has installed, and the core could touch the builder's
// settings. Before the helper's main() runs, home, settings and data point at
// a fresh folder of the build, so that every build writes the same files.

#include <cstdlib>
#include <filesystem>

namespace
{
struct IsolatedHome
{
    IsolatedHome()
    {
        namespace fs = std::filesystem;
        const fs::path home = KELVOR_LV2_HELPER_HOME;
        std::error_code ignored;
        fs::remove_all (home, ignored);
        fs::create_directories (home, ignored);
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
        setenv ("KELVOR_CONFIG_DIR", (home / ".config" / "Tolvane").c_str(), 1);
        setenv ("KELVOR_DATA_DIR", (home / ".local" / "share" / "Tolvane").c_str(), 1);
        setenv ("KELVOR_DIALOGS", "headless", 1);
    }
};
const IsolatedHome isolatedHome;
} // namespace

#include <juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp>
