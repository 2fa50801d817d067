#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix and a home folder of its
# own (never the user's): a silent install with the default folders, what it
# wrote (files, settings), a second install over a library the user changed,
# an install into a chosen folder, and the uninstaller. With the adapter's
# test program, the installed KELVOR.vst3 is loaded from "Common Files\VST3"
# as a VST3 host loads it, and renders equal to the installed KELVOR.dll.
#   installer.sh <folder holding KELVOR-<version>-Setup.exe> <dist folder it was built from> [kelvor-info.exe [adapter_tests.exe]]
set -uo pipefail
shopt -s nullglob
setups=("$1"/KELVOR-*-Setup.exe)
[ ${#setups[@]} = 1 ] || { echo "FAILED: not one installer in $1: ${setups[*]}"; exit 1; }
setup=$(readlink -f "${setups[0]}")
expected=$(find "$2/KELVOR Bank Folder" -name '*.fxp' | wc -l)
info=${3:+$(readlink -f "$3")}
vst3host=${4:+$(readlink -f "$4")}
fail() { echo "FAILED: $*"; exit 1; }

work=$(mktemp -d)
export HOME="$work/home" WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the prefix"
wineserver -w

# Runs a program and waits until every process of the prefix has ended (the
# uninstaller runs a copy of itself from the temporary folder).
run() { wine "$@" </dev/null >/dev/null 2>&1; local rc=$?; wineserver -w; return $rc; }
unix() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
query() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -nE "s/^ +$2 +(REG_[A-Z]+) +(.*)\$/\1 \2/p"; }

main='HKCU\SOFTWARE\Tolvane\Kelvr'
adapter='HKCU\SOFTWARE\Tolvane\KELVOR'
docs=$(wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')'\Documents'
plugdir='C:\Program Files\Steinberg\VSTplugins\Tolvane'

# 1. Silent install with the default folders.
run "$setup" /S || fail "the silent install failed"
dll=$(unix "$plugdir\\KELVOR\\KELVOR.dll")
lib=$(unix "$docs\\KELVOR Bank Folder")
[ -f "$dll" ] || fail "no KELVOR.dll in $plugdir\\KELVOR"
[ -f "$(unix "$plugdir\\KELVOR\\KELVOR User Guide.html")" ] || fail "no user guide"
[ -f "$(unix "$plugdir\\KELVOR\\Uninstall KELVOR.exe")" ] || fail "no uninstaller"
[ -d "$lib/000 Introduction" ] || fail "no factory library in $docs"
factory=$(find "$lib" -name '*.fxp' | wc -l)
[ "$factory" -eq "$expected" ] || fail "$factory factory presets installed, not $expected"
[ "$(query "$main" BankFolderDir)" = "REG_SZ $docs\\KELVOR Bank Folder" ] || fail "BankFolderDir: $(query "$main" BankFolderDir)"
[ "$(query "$main" HelpDir)" = "REG_SZ $plugdir\\KELVOR\\KELVOR User Guide.html" ] || fail "HelpDir: $(query "$main" HelpDir)"
[ "$(query "$main" ECSDir)" = "REG_SZ $docs" ] || fail "ECSDir: $(query "$main" ECSDir)"
[ "$(query "$adapter" 'VST Path')" = "REG_SZ $plugdir" ] || fail "VST Path: $(query "$adapter" 'VST Path')"
echo "silent install: $factory factory presets, the plug-in and its settings"

# The installed core loads and finds its library.
if [ -n "$info" ]; then
  out=$(wine "$info" "$(winepath -w "$dll" | tr -d '\r')" 2>&1 | tr -d '\r') || fail "kelvor-info could not load the installed core: $out"
  grep -q "^Program *01 Centre Stage" <<<"$out" || fail "the installed core did not load its first preset: $out"
  echo "the installed core loads its library"
fi

# The VST3 bundle and the standalone app, when the dist folder has them.
vst3='C:\Program Files\Common Files\VST3\KELVOR.vst3'
app='C:\Program Files\Tolvane\KELVOR\KELVOR.exe'
if [ -d "$2/KELVOR.vst3" ]; then
  [ -f "$(unix "$vst3\Contents\x86_64-win\KELVOR.vst3")" ] || fail "no KELVOR.vst3 in Common Files\VST3"
  [ -f "$(unix "$vst3\Contents\Resources\KELVOR.dll")" ] || fail "the installed KELVOR.vst3 has no core in Contents\Resources"
  [ -f "$(unix "$app")" ] || fail "no standalone app in $app"
  echo "VST3 bundle and standalone app installed"
  if [ -n "$vst3host" ]; then
    # The bundle as a host finds it, rendering like the installed core hosted directly.
    out=$(wine "$vst3host" --render-vst3 "$vst3" "$(winepath -w "$dll" | tr -d '\r')" 2>&1 | tr -d '\r') ||
      fail "the installed KELVOR.vst3 did not render like the installed core: $out"
    grep -q "^class: KELVOR | Tolvane | Fx|Surround" <<<"$out" || fail "the installed KELVOR.vst3's class: $out"
    echo "the installed KELVOR.vst3 loads its core and renders equal to the installed KELVOR.dll, bit for bit"
  fi
fi

# 2. The user's own work, then a second install: nothing of it is replaced.
first=$(find "$lib/000 Introduction" -name '*.fxp' | sort | head -1)
printf 'edited by the user' >"$first"
mkdir -p "$lib/Mine" && printf 'my preset' >"$lib/Mine/Mine.fxp"
wine reg add "$main" /v ECSDir /t REG_SZ /d 'D:\ecs' /f >/dev/null 2>&1
run "$setup" /S || fail "the second install failed"
[ "$(cat "$first")" = "edited by the user" ] || fail "the second install replaced $first"
[ "$(cat "$lib/Mine/Mine.fxp")" = "my preset" ] || fail "the second install touched the user's folder"
[ "$(query "$main" ECSDir)" = 'REG_SZ D:\ecs' ] || fail "the second install replaced ECSDir"
echo "second install: the user's presets and settings kept"

# 3. The uninstaller: program files gone, the library and settings stay.
run "$(unix "$plugdir\\KELVOR\\Uninstall KELVOR.exe")" /S || fail "the uninstaller failed"
[ ! -e "$dll" ] || fail "KELVOR.dll is still there"
[ ! -e "$(unix "$plugdir\\KELVOR\\Uninstall KELVOR.exe")" ] || fail "the uninstaller is still there"
[ ! -e "$(unix "$vst3")" ] || fail "KELVOR.vst3 is still there"
[ ! -e "$(unix "$app")" ] || fail "the standalone app is still there"
[ "$(cat "$lib/Mine/Mine.fxp")" = "my preset" ] || fail "the uninstaller removed the user's preset"
[ "$(find "$lib" -name '*.fxp' | wc -l)" -eq $((expected + 1)) ] || fail "the uninstaller removed presets"
[ -n "$(query "$main" BankFolderDir)" ] || fail "the uninstaller removed the settings"
echo "uninstall: program files removed, presets and settings kept"

# 4. A chosen plug-in folder: the plug-in goes into its KELVOR folder, and
#    "VST Path" names it.
# (/D= takes the rest of the command line unquoted, spaces and all: a batch
# file passes it as a user's command line would.)
printf '"%s" /S /D=C:\\Audio Plug-Ins\r\n' "$(winepath -w "$setup" | tr -d '\r')" >"$work/chosen.bat"
run cmd /c "$(winepath -w "$work/chosen.bat" | tr -d '\r')" || fail "the install into a chosen folder failed"
[ -f "$(unix 'C:\Audio Plug-Ins\KELVOR\KELVOR.dll')" ] || fail "no KELVOR.dll in the chosen folder"
[ "$(query "$adapter" 'VST Path')" = 'REG_SZ C:\Audio Plug-Ins' ] || fail "VST Path: $(query "$adapter" 'VST Path')"
echo "chosen folder: installed there, VST Path follows"
if [ -n "$vst3host" ] && [ -d "$2/KELVOR.vst3" ]; then
  # Without the bundle's own copy, its core is the one "VST Path" names.
  chosen=$(winepath -w "$(unix 'C:\Audio Plug-Ins\KELVOR\KELVOR.dll')" | tr -d '\r')
  rm "$(unix "$vst3\Contents\Resources\KELVOR.dll")"
  out=$(wine "$vst3host" --render-vst3 "$vst3" "$chosen" 2>&1 | tr -d '\r') ||
    fail "KELVOR.vst3 without its own core did not find the core in the chosen folder: $out"
  echo "KELVOR.vst3 without its own core finds the one VST Path names"
fi
echo "installer: every check passed"
