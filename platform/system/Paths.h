#pragma once
// Where KELVOR keeps its files on this machine. Every location follows the XDG
// conventions and can be overridden through the environment, so that tests run
// in a temporary directory and never touch the user's files:
//   KELVOR_CONFIG_DIR  settings      (else $XDG_CONFIG_HOME/Tolvane, else ~/.config/Tolvane)
//   KELVOR_DATA_DIR    data/library  (else $XDG_DATA_HOME/Tolvane,   else ~/.local/share/Tolvane)
//   KELVOR_SYSTEM_DATA_DIRS  what a system-wide install put there, read-only
//                      (else $XDG_DATA_DIRS, else /usr/local/share:/usr/share;
//                      none when KELVOR_DATA_DIR is set without it, so that a
//                      test's data folder never takes in a system install)

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sys
{
std::filesystem::path homeDir();
std::filesystem::path configDir();
std::filesystem::path dataDir();
/// The system data folders, most important first (only absolute ones);
/// none on Windows, where the installer puts everything in place.
std::vector<std::filesystem::path> systemDataDirs();
/// The running program's file (empty when it cannot be told).
std::filesystem::path executableFile();
/// The VST 2 folder of the installation a program belongs to: `<prefix>/lib/vst`
/// for a program in `<prefix>/bin` (a package's /usr/bin); empty for a
/// program anywhere else (a build folder) and on Windows.
std::filesystem::path installedVst2Dir (const std::filesystem::path& program);
/// The VST 2 folder (~/.vst; on Windows Program Files\Steinberg\VSTplugins)
/// and the VST3 folder (~/.vst3; on Windows Common Files\VST3).
std::filesystem::path vst2Dir();
std::filesystem::path vst3Dir();

/// Texts are UTF-8 everywhere in KELVOR; these convert at the file system's
/// edge (on Windows, paths are UTF-16 and a plain std::string would be read
/// in the ANSI code page).
std::filesystem::path pathFromUtf8 (std::string_view utf8);
std::string utf8FromPath (const std::filesystem::path& path);
} // namespace sys
