#!/usr/bin/env bash
# KELVOR.dll's editor under Wine on an X server, opened by our Windows test
# host (kelvor-editor-host) in a window of its own, driven as a user would
# drive it: the pointer from xdotool, screenshots from the X server.
#
#   editor-window.sh CASE WINE-RUN HOST-EXE KELVOR-DLL FACTORY-LIBRARY [SCREENSHOT-FOLDER]
#
# CASE is one of
#   screenshots  the editor at 100, 150 and 200 %, saved as
#                windows-editor-100.png ... in SCREENSHOT-FOLDER
#   knob-drag    a drag of the Volume knob changes the parameter the host reads
#   preset-menu  the preset menu opens and a click on a preset loads it
#   open-close   50 openings and closings while audio runs on another thread
#
# It runs under with-xvfb.sh (the X server on DISPLAY). Settings and the library
# are in a temporary folder (KELVOR_CONFIG_DIR, KELVOR_DATA_DIR), never the
# user's.
set -euo pipefail
CASE=$1 WINE_RUN=$2 HOST_EXE=$3 DLL=$4 FACTORY=$5 SHOTS=${6:-}

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

WORK=$(mktemp -d)
HOST_PID=
cleanup() {
  if [[ -n "$HOST_PID" ]] && kill -0 "$HOST_PID" 2>/dev/null; then
    echo quit >&"${HOST[1]}" 2>/dev/null || true
    sleep 1
    kill "$HOST_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT


# A Windows path for a Linux one (Wine's Z: drive is the Linux root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }
mkdir -p "$WORK/config" "$WORK/data"
cp -r "$FACTORY" "$WORK/data/KELVOR Bank Folder"
export KELVOR_CONFIG_DIR KELVOR_DATA_DIR
KELVOR_CONFIG_DIR=$(winpath "$WORK/config")
KELVOR_DATA_DIR=$(winpath "$WORK/data")

# The host under Wine, with the display (the runner itself leaves it out for
# the suites that need none).
coproc HOST { "$WINE_RUN" "$HOST_EXE" "$(winpath "$DLL")" 2>"$WORK/host.log"; }
HOST_PID=$HOST_PID
ask() {
  echo "$1" >&"${HOST[1]}"
  local line
  IFS= read -r -t 120 line <&"${HOST[0]}" || { cat "$WORK/host.log" >&2; fail "no answer to '$1'"; }
  line=${line%$'\r'}
  [[ "$line" == error:* ]] && fail "'$1': $line"
  REPLY=$line
}
IFS= read -r -t 120 line <&"${HOST[0]}" || { cat "$WORK/host.log" >&2; fail "the host did not start"; }
[[ "${line%$'\r'}" == ready ]] || fail "the host said '$line'"

xdo() { xdotool "$@"; }

case "$CASE" in
  screenshots)
    [[ -n "$SHOTS" ]] || fail "no screenshot folder"
    mkdir -p "$SHOTS"
    command -v import >/dev/null || { echo "SKIP: import (ImageMagick) is not installed"; exit 77; }
    for scale in 0 1 2; do
      percent=$((100 + 50 * scale))
      ask "scale $scale"
      ask open
      read -r _ x y w h <<<"$REPLY"
      expected_w=$((1100 * percent / 100))
      (( w == expected_w )) || fail "the editor at $percent % is $w wide, not $expected_w"
      ask "wait 1500"
      # The pointer away from the editor, so no tool-tip covers it.
      xdo mousemove $((x + w + 40)) $((y + h + 40))
      ask "wait 300"
      import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage "$SHOTS/windows-editor-$percent.png"
      ask close
      ask "wait 200"
    done
    ;;
  knob-drag)
    ask "scale 0"
    ask open
    ask "wait 800"
    ask "get 1"
    before=${REPLY#value }
    ask "where volume"
    read -r _ gx gy <<<"$REPLY"
    xdo mousemove "$gx" "$gy"
    ask "wait 100"
    xdo mousedown 1
    for dy in 10 20 30 40 50; do
      xdo mousemove "$gx" $((gy + dy))
      ask "wait 60"
    done
    xdo mouseup 1
    ask "wait 300"
    ask "get 1"
    after=${REPLY#value }
    ask automation
    read -r _ count last edits <<<"$REPLY"
    echo "Volume $before -> $after; automation $count (last slot $last), $edits begin/end edits"
    awk -v a="$before" -v b="$after" 'BEGIN { exit !(b < a - 0.2) }' || fail "Volume did not go down by the drag: $before -> $after"
    (( count > 0 && last == 1 )) || fail "the host was not told of the Volume change (automation $count, last slot $last)"
    (( edits >= 2 )) || fail "no begin and end edit reached the host ($edits)"
    ;;
  preset-menu)
    ask "scale 0"
    ask open
    ask "wait 800"
    ask program
    before=${REPLY#program }
    ask "where preset-menu"
    read -r _ mx my <<<"$REPLY"
    xdo mousemove "$mx" "$my" click 1
    popups() {
      # Menu levels only (a tool-tip is one line high), left to right.
      ask popups
      read -r -a p <<<"${REPLY#popups }"
      LEVELS=()
      for ((i = 1; i + 3 < ${#p[@]}; i += 4)); do
        if (( p[i + 3] > 40 )); then LEVELS+=("${p[i]} ${p[i + 1]} ${p[i + 2]} ${p[i + 3]}"); fi
      done
    }
    for _ in $(seq 40); do ask "wait 100"; popups; (( ${#LEVELS[@]} >= 1 )) && break; done
    (( ${#LEVELS[@]} >= 1 )) || fail "the preset menu did not open"
    read -r lx ly lw lh <<<"${LEVELS[0]}"
    echo "preset menu at $lx,$ly ($lw x $lh)"
    # The first entry ("Preset 1-32") opens the folder's first presets.
    xdo mousemove $((lx + 30)) $((ly + 1 + 10))
    for _ in $(seq 40); do ask "wait 100"; popups; (( ${#LEVELS[@]} >= 2 )) && break; done
    (( ${#LEVELS[@]} >= 2 )) || fail "the sub-menu of the first entry did not open"
    read -r sx sy sw sh <<<"${LEVELS[1]}"
    # Into the sub-menu along its first row, then down to its second entry.
    xdo mousemove $((sx + 20)) $((sy + 1 + 10))
    ask "wait 200"
    xdo mousemove $((sx + 20)) $((sy + 1 + 30))
    ask "wait 200"
    xdo click 1
    for _ in $(seq 50); do
      ask "wait 100"
      ask program
      [[ "${REPLY#program }" != "$before" ]] && break
    done
    after=${REPLY#program }
    echo "program '$before' -> '$after'"
    [[ "$after" != "$before" ]] || fail "choosing a preset in the menu loaded nothing"
    popups
    (( ${#LEVELS[@]} == 0 )) || fail "the menu stayed open"
    ;;
  open-close)
    ask "scale 0"
    ask "cycles 50"
    read -r _ n blocks <<<"$REPLY"
    echo "50 openings and closings; $blocks audio blocks meanwhile"
    (( blocks > 0 )) || fail "audio did not run while the editor opened and closed"
    ask open
    ask "wait 300"
    ask close
    ;;
  *) fail "unknown case $CASE" ;;
esac
ask quit
wait "$HOST_PID" 2>/dev/null || true
HOST_PID=
echo "PASS: $CASE"
