#!/usr/bin/env bash
# A module of ours as a host sees it before loading it: its export table names
# the entry points given (default VSTPluginMain, KELVOR.dll's) and nothing
# else, and it imports from Windows' own DLLs only (the C and C++ runtimes,
# winpthreads, cairo, JUCE and the rest are linked in).
#   dll-exports.sh <objdump> <module> [<export> ...]
set -uo pipefail
objdump=$1 dll=$2
shift 2
expected=$(printf '%s\n' "${@:-VSTPluginMain}" | sort)
table=$("$objdump" -p "$dll") || { echo "FAILED: objdump cannot read $dll"; exit 1; }

# The export table: "[Ordinal/Name Pointer] Table" lists "[   0] name".
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
echo "exports: $(tr '\n' ' ' <<<"$exports")"
[ "$exports" = "$expected" ] || { echo "FAILED: $(basename "$dll") must export $(tr '\n' ' ' <<<"$expected")only"; exit 1; }

# Windows' own DLLs, all in the system folder of every Windows since 7.
system='^(kernel32|user32|gdi32|msimg32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|shlwapi|winhttp|msvcrt|ws2_32|crypt32|bcrypt|imm32|winmm|version|uxtheme|dwmapi|wininet|wsock32|dxgi)\.dll$'
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$table")
echo "imports: $(tr '\n' ' ' <<<"$imports")"
status=0
while read -r name; do
  [ -n "$name" ] || continue
  grep -Eqi "$system" <<<"$name" || { echo "FAILED: imports $name, which is not a DLL of Windows itself"; status=1; }
done <<<"$imports"
exit $status
