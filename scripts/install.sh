#!/usr/bin/env bash
# Installs a built KELVOR for the current user:
#   ~/.vst/Tolvane/KELVOR/KELVOR.so   the VST 2.4 core
#   <data folder>/KELVOR Bank Folder  the factory library (only missing files)
#   BankFolderDir                     the setting that points the core at it
set -euo pipefail
BUILD=${1:-build}
dest="$HOME/.vst/Tolvane/KELVOR"
mkdir -p "$dest"
install -m 0755 "$BUILD/KELVOR.so" "$dest/KELVOR.so"
echo "Installed $dest/KELVOR.so"

# The factory library: copies what the user's bank folder lacks (the user's own
# and changed presets are never replaced) and writes BankFolderDir through
# KELVOR's settings store. Needs the targets kelvor-setup and kelvor_factory_library.
"$BUILD/tools/kelvor-setup/kelvor-setup" --install-library "$BUILD/factory/KELVOR Bank Folder"
