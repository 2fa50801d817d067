#!/usr/bin/env bash
# Installs a built KELVOR for the current user:
#   ~/.vst/Tolvane/KELVOR/KELVOR.so   the VST 2.4 core
set -euo pipefail
BUILD=${1:-build}
dest="$HOME/.vst/Tolvane/KELVOR"
mkdir -p "$dest"
install -m 0755 "$BUILD/KELVOR.so" "$dest/KELVOR.so"
echo "Installed $dest/KELVOR.so"
