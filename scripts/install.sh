#!/usr/bin/env bash
# Installs a built KELVOR for the current user:
#   ~/.vst/Tolvane/KELVOR/KELVOR.so   the VST 2.4 core
#   <data folder>/KELVOR Bank Folder  the factory library (only missing files)
#   BankFolderDir                     the setting that points the core at it
#                                     (kept when it names another usable library)
#   <data folder>/KELVOR User Guide.html  the guide the editor's HELP opens
#   HelpDir                           the setting that names it
#   ~/.vst3/KELVOR.vst3               the VST3 adapter, with a copy of the core
#                                     in Contents/Resources (when built)
#   ~/.local/bin/KELVOR               the standalone app (when built)
set -euo pipefail
BUILD=${1:-build}
dest="$HOME/.vst/Tolvane/KELVOR"
mkdir -p "$dest"
install -m 0755 "$BUILD/KELVOR.so" "$dest/KELVOR.so"
echo "Installed $dest/KELVOR.so"

# The factory library: copies what the user's bank folder lacks (the user's own
# and changed presets are never replaced) and writes BankFolderDir through
# KELVOR's settings store, unless it names another library the user chose
# (kelvor-setup's --replace-bank-folder replaces that too). Needs the targets
# kelvor-setup and kelvor_factory_library.
"$BUILD/tools/kelvor-setup/kelvor-setup" --install-library "$BUILD/factory/KELVOR Bank Folder"

# The user guide behind the editor's HELP button.
"$BUILD/tools/kelvor-setup/kelvor-setup" --install-help "$(dirname "$0")/../docs/user-guide/KELVOR User Guide.html"

# The VST3 adapter and the standalone app (built with KELVOR_BUILD_ADAPTER=ON).
# The bundle carries its own copy of the core, so that it works on its own; it
# is assembled beside the old one and then swapped in.
vst3_built="$BUILD/adapter/VST3/KELVOR.vst3"
if [ -d "$vst3_built" ]; then
  vst3_dest="$HOME/.vst3/KELVOR.vst3"
  mkdir -p "$HOME/.vst3"
  rm -rf "$vst3_dest.new"
  cp -R "$vst3_built" "$vst3_dest.new"
  mkdir -p "$vst3_dest.new/Contents/Resources"
  install -m 0755 "$BUILD/KELVOR.so" "$vst3_dest.new/Contents/Resources/KELVOR.so"
  rm -rf "$vst3_dest"
  mv "$vst3_dest.new" "$vst3_dest"
  echo "Installed $vst3_dest"
fi
app_built="$BUILD/adapter/Standalone/KELVOR"
if [ -x "$app_built" ]; then
  mkdir -p "$HOME/.local/bin"
  install -m 0755 "$app_built" "$HOME/.local/bin/KELVOR"
  echo "Installed $HOME/.local/bin/KELVOR"
fi
