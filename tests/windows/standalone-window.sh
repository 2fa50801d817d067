#!/usr/bin/env bash
# The standalone app KELVOR.exe under Wine on an X server (with-xvfb.sh): it
# starts, its window shows the core's editor at the core's size, and what the
# X server shows of it is saved as windows-standalone.png in SCREENSHOT-FOLDER.
# Settings and data in a temporary folder (KELVOR_CONFIG_DIR, KELVOR_DATA_DIR),
# the factory library in it as an installation leaves it.
#
#   standalone-window.sh WINE-RUN KELVOR-EXE SCREENSHOT-FOLDER FACTORY-LIBRARY
set -euo pipefail
WINE_RUN=$1 APP=$2 SHOTS=$3 FACTORY=$4

fail() { echo "FAIL: $*" >&2; [[ -f "$WORK/app.log" ]] && tail -20 "$WORK/app.log" >&2; exit 1; }
for tool in xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

WORK=$(mktemp -d)
APP_PID=
cleanup() {
  if [[ -n "$APP_PID" ]]; then
    "$WINE_RUN" taskkill /f /im KELVOR.exe >/dev/null 2>&1 || true
    kill "$APP_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

winpath() { printf 'Z:%s' "${1//\//\\}"; }
mkdir -p "$WORK/config" "$WORK/data" "$SHOTS"
cp -r "$FACTORY" "$WORK/data/KELVOR Bank Folder"
export KELVOR_CONFIG_DIR KELVOR_DATA_DIR
KELVOR_CONFIG_DIR=$(winpath "$WORK/config")
KELVOR_DATA_DIR=$(winpath "$WORK/data")

"$WINE_RUN" "$APP" >"$WORK/app.log" 2>&1 &
APP_PID=$!
id=
for _ in $(seq 240); do
  id=$(xdotool search --onlyvisible --name '^KELVOR$' 2>/dev/null | head -1 || true)
  [[ -n "$id" ]] && break
  kill -0 "$APP_PID" 2>/dev/null || fail "KELVOR.exe ended before it showed a window"
  sleep 0.5
done
[[ -n "$id" ]] || fail "no window named KELVOR appeared"
sleep 4 # the core's editor draws itself
eval "$(xdotool getwindowgeometry --shell "$id")"
echo "KELVOR.exe's window: ${WIDTH}x${HEIGHT} at $X,$Y"
# The core's editor (1100 x 489 at 100 %) fills the content area.
(( WIDTH >= 1100 && HEIGHT >= 489 )) || fail "the window (${WIDTH}x${HEIGHT}) cannot hold the core's editor"
import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$SHOTS/windows-standalone.png"
echo "PASS: standalone"
