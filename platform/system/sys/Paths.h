#pragma once
// Where KELVOR keeps its files on this machine. Every location follows the XDG
// conventions and can be overridden through the environment, so that tests run
// in a temporary directory and never touch the user's files:
//   KELVOR_CONFIG_DIR  settings      (else $XDG_CONFIG_HOME/Tolvane, else ~/.config/Tolvane)
//   KELVOR_DATA_DIR    data/library  (else $XDG_DATA_HOME/Tolvane,   else ~/.local/share/Tolvane)

#include <filesystem>

namespace sys
{
std::filesystem::path homeDir();
std::filesystem::path configDir();
std::filesystem::path dataDir();
/// The user's VST 2 folder (~/.vst) and VST3 folder (~/.vst3).
std::filesystem::path vst2Dir();
std::filesystem::path vst3Dir();
} // namespace sys
