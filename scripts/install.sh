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
#   ~/.lv2/KELVOR.lv2                 the LV2 adapter, with a copy of the core
#                                     in Resources (when built)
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

# The VST3 and LV2 adapters and the standalone app (built with
# KELVOR_BUILD_ADAPTER=ON). Each bundle carries its own copy of the core, so
# that it works on its own; it is assembled beside the old one and then
# swapped in, so that a host never sees half a bundle.
install_bundle() { # <built bundle> <destination bundle> <core folder inside the bundle>
  local built=$1 dest=$2 core_folder=$3
  [ -d "$built" ] || return 0
  mkdir -p "$(dirname "$dest")"
  rm -rf "$dest.new"
  cp -R "$built" "$dest.new"
  mkdir -p "$dest.new/$core_folder"
  install -m 0755 "$BUILD/KELVOR.so" "$dest.new/$core_folder/KELVOR.so"
  rm -rf "$dest"
  mv "$dest.new" "$dest"
  echo "Installed $dest"
}
install_bundle "$BUILD/adapter/VST3/KELVOR.vst3" "$HOME/.vst3/KELVOR.vst3" Contents/Resources
install_bundle "$BUILD/adapter/LV2/KELVOR.lv2" "$HOME/.lv2/KELVOR.lv2" Resources
app_built="$BUILD/adapter/Standalone/KELVOR"
if [ -x "$app_built" ]; then
  mkdir -p "$HOME/.local/bin"
  install -m 0755 "$app_built" "$HOME/.local/bin/KELVOR"
  echo "Installed $HOME/.local/bin/KELVOR"
fi
