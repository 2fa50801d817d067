#pragma once
// Where KELVOR keeps its files on this machine. Every location follows the XDG
// conventions and can be overridden through the environment, so that tests run
// in a temporary directory and never touch the user's files:
//   KELVOR_CONFIG_DIR  settings      (else $XDG_CONFIG_HOME/Tolvane, else ~/.config/Tolvane)
//   KELVOR_DATA_DIR    data/library  (else $XDG_DATA_HOME/Tolvane,   else ~/.local/share/Tolvane)

#include <filesystem>
#include <string>
#include <string_view>

namespace sys
{
std::filesystem::path homeDir();
std::filesystem::path configDir();
std::filesystem::path dataDir();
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
