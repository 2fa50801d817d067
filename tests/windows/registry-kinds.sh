#!/usr/bin/env bash
# The settings as another program sees them: runs kelvor-registry-probe in the
# build's Wine prefix, reads the keys back with `wine reg query` and checks the
# value kinds; then stores garbage with `wine reg add` and checks that the
# store reads the defaults and keeps working.
#   registry-kinds.sh <wine-run.sh> <kelvor-registry-probe.exe>
set -uo pipefail
run=$1
probe=$2
main='HKCU\SOFTWARE\Tolvane\Kelvr'
fail() { echo "FAILED: $*"; exit 1; }
query() { "$run" reg query "$1" 2>/dev/null | tr -d '\r'; }
expect() { # key, value name, kind, data
  grep -Eq "^ +$2 +$3 +$4\$" <<<"$(query "$1")" || { query "$1"; fail "$1: $2 is not $3 $4"; }
}

"$run" reg delete 'HKCU\SOFTWARE\Tolvane' /f >/dev/null 2>&1
"$run" "$probe" write || fail "the probe could not write the settings"

expect "$main" BankFolderDir REG_SZ BAD_FOLDER
expect "$main" HelpDir REG_SZ '.+'
expect "$main" ECSDir REG_SZ '.+'
expect "$main" 'Midi Channel' REG_DWORD 0x3
expect "$main" MidiPreset REG_SZ N
expect "$main" Big100 REG_SZ N
expect "$main" Big150 REG_SZ Y
expect "$main" Big200 REG_SZ N
expect "$main\\Midi" 5 REG_DWORD 0x13
echo "value kinds: as written"

# Garbage: a channel stored as text, a flag as a number, a screen flag in lower
# case, a map entry of the wrong type, a folder far too long.
long=$(printf 'x%.0s' $(seq 300))
"$run" reg add "$main" /v 'Midi Channel' /t REG_SZ /d 17 /f >/dev/null
"$run" reg add "$main" /v MidiBank /t REG_DWORD /d 0 /f >/dev/null
"$run" reg add "$main" /v Big150 /t REG_SZ /d y /f >/dev/null
"$run" reg add "$main" /v MidiCapture /t REG_SZ /d n /f >/dev/null
"$run" reg add "$main\\Midi" /v 5 /t REG_SZ /d 19 /f >/dev/null
"$run" reg add "$main" /v BankFolderDir /t REG_SZ /d "$long" /f >/dev/null
out=$("$run" "$probe" read | tr -d '\r') || fail "the probe failed on garbage"
echo "$out"
for line in channelFilter=-1 midiPreset=0 midiBank=1 midiCapture=1 screenSize=0 bankFolderDir=BAD_FOLDER/ map5=0; do
  grep -qx "$line" <<<"$out" || fail "expected $line"
done
expect "$main" BankFolderDir REG_SZ BAD_FOLDER
echo "garbage reads as the defaults"
