#!/usr/bin/env bash
# KELVOR.dll reads its settings from the registry (of the build's own Wine
# prefix) while kelvor-render.exe renders the test signal with one MIDI
# controller message (CC 7 = 0 on channel 1 at the start):
#   - the controller map entry `Midi\7` = REG_DWORD 1 binds CC 7 to Volume
#     (with `MidiCapture` "N"): the render changes;
#   - `Midi Channel` = REG_DWORD 2 makes the module ignore channel 1: the
#     render equals the one without MIDI;
#   - garbage (a channel stored as text or as 8 bytes, a map entry stored as
#     text, a folder far too long, a flag stored as a number) reads as the
#     defaults (omni, unbound): no crash, and the renders show the defaults;
#   - what the module writes at its start (HelpDir, ECSDir, and "BAD_FOLDER"
#     for a bank folder it cannot use) is REG_SZ; values of other kinds stay.
#   registry-module.sh <wine-run.sh> <kelvor-render.exe> <KELVOR.dll> <native kelvor-audio-diff> <test signal> <work folder>
set -uo pipefail
run=$1 winrender=$2 dll=$3 diff=$4 signal=$5 work=$6
main='HKCU\SOFTWARE\Tolvane\Kelvr'
fail() { echo "FAILED: $*"; exit 1; }
reg() { "$run" reg "$@" >/dev/null 2>&1; }
query() { "$run" reg query "$1" 2>/dev/null | tr -d '\r'; }
expect() { # key, value name, kind, data
  grep -Eq "^ +$2 +$3 +$4\$" <<<"$(query "$1")" || { query "$1"; fail "$1: $2 is not $3 $4"; }
}
render() { # name [options]: renders through the module with the main settings key
  local name=$1
  shift
  "$run" "$winrender" --quiet --plugin "Z:$dll" "$@" "Z:$signal" "Z:$work/$name.wav" || fail "the render \"$name\" failed"
}
same() { "$diff" "$work/$1.wav" "$work/$2.wav" >/dev/null || fail "$1 should equal $2"; echo "$1 = $2"; }
differ() { ! "$diff" "$work/$1.wav" "$work/$2.wav" >/dev/null || fail "$1 should differ from $2"; echo "$1 != $2"; }

rm -rf "$work"
mkdir -p "$work"
# A standard MIDI file, one track: CC 7 value 0 on channel 1 at tick 0.
printf 'MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x08\0\xb0\x07\0\0\xff\x2f\0' >"$work/cc7.mid"
midi=(--midi "Z:$work/cc7.mid")

reg delete 'HKCU\SOFTWARE\Tolvane' /f
render defaults

# Capture off: the controller takes Volume over at once (with capture on it
# would wait until it passes the current value).
reg add "$main" /v MidiCapture /t REG_SZ /d N /f
reg add "$main\\Midi" /v 7 /t REG_DWORD /d 1 /f
reg add "$main" /v 'Midi Channel' /t REG_DWORD /d 0 /f
render mapped "${midi[@]}"
differ mapped defaults

reg add "$main" /v 'Midi Channel' /t REG_DWORD /d 2 /f
render other-channel "${midi[@]}"
same other-channel defaults

reg add "$main" /v 'Midi Channel' /t REG_SZ /d 2 /f
render channel-as-text "${midi[@]}"
same channel-as-text mapped
reg add "$main" /v 'Midi Channel' /t REG_BINARY /d 0200000000000000 /f
render channel-of-eight-bytes "${midi[@]}"
same channel-of-eight-bytes mapped

long=$(printf 'x%.0s' $(seq 300))
reg add "$main\\Midi" /v 7 /t REG_SZ /d 1 /f
reg add "$main" /v BankFolderDir /t REG_SZ /d "$long" /f
reg add "$main" /v Big150 /t REG_DWORD /d 1 /f
render garbage "${midi[@]}"
same garbage defaults

# What the module's start-up wrote, as texts: the folders it fills in, and
# the marker for a bank folder it cannot use; garbage of other kinds is left.
expect "$main" HelpDir REG_SZ '.+'
expect "$main" ECSDir REG_SZ '.+'
expect "$main" BankFolderDir REG_SZ BAD_FOLDER
expect "$main" MidiCapture REG_SZ N
expect "$main" 'Midi Channel' REG_BINARY 0200000000000000
expect "$main" Big150 REG_DWORD 0x1
echo "the module's own writes are texts (REG_SZ); the values of other kinds stayed"
