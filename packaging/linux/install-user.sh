#!/usr/bin/env bash
# Installs KELVOR from this folder for the current user, without root (see
# INSTALL). --uninstall removes what it installs, never the presets or the
# settings.
set -euo pipefail
SRC="$(cd "$(dirname "$0")" && pwd)/usr"
DATA="${XDG_DATA_HOME:-$HOME/.local/share}"
BIN="$HOME/.local/bin"
CORE_DIR="$HOME/.vst/Tolvane/KELVOR"
plugins=("$CORE_DIR/KELVOR.so" "$HOME/.vst3/KELVOR.vst3" "$HOME/.lv2/KELVOR.lv2" "$BIN/kelvor" "$BIN/kelvor-render"
         "$DATA/applications/kelvor.desktop" "$DATA/icons/hicolor/scalable/apps/kelvor.svg")

if [ "${1:-}" = "--uninstall" ]; then
  rm -rf "${plugins[@]}"
  echo "KELVOR removed; your presets ($DATA/Tolvane) and settings stay."
  exit 0
fi
[ $# -eq 0 ] || { echo "usage: install.sh [--uninstall]" >&2; exit 2; }

install -D -m 0644 "$SRC/lib/vst/Tolvane/KELVOR/KELVOR.so" "$CORE_DIR/KELVOR.so"

# Each bundle gets its own copy of the core (the package's links are
# followed), assembled beside the old bundle and then swapped in, so that a
# host never sees half a bundle.
install_bundle() { # <bundle in usr/> <destination>
  mkdir -p "$(dirname "$2")"
  rm -rf "$2.new"
  cp -RL "$1" "$2.new"
  rm -rf "$2"
  mv "$2.new" "$2"
}
install_bundle "$SRC/lib/vst3/KELVOR.vst3" "$HOME/.vst3/KELVOR.vst3"
install_bundle "$SRC/lib/lv2/KELVOR.lv2" "$HOME/.lv2/KELVOR.lv2"

install -D -m 0755 "$SRC/bin/kelvor" "$BIN/kelvor"
install -D -m 0755 "$SRC/bin/kelvor-render" "$BIN/kelvor-render"
install -D -m 0644 "$SRC/share/icons/hicolor/scalable/apps/kelvor.svg" "$DATA/icons/hicolor/scalable/apps/kelvor.svg"
mkdir -p "$DATA/applications"
sed "s|^Exec=kelvor|Exec=\"$BIN/kelvor\"|" "$SRC/share/applications/kelvor.desktop" >"$DATA/applications/kelvor.desktop"

# The factory library: only what the user's bank folder lacks.
mkdir -p "$DATA/Tolvane/KELVOR Bank Folder"
cp -Rn "$SRC/share/kelvor/KELVOR Bank Folder/." "$DATA/Tolvane/KELVOR Bank Folder/"
install -m 0644 "$SRC/share/kelvor/KELVOR User Guide.html" "$DATA/Tolvane/"
echo "KELVOR installed for ${USER:-$(id -un)}: plug-ins in ~/.vst/Tolvane/KELVOR, ~/.vst3, ~/.lv2; kelvor and kelvor-render in $BIN;"
echo "presets in $DATA/Tolvane/KELVOR Bank Folder."
