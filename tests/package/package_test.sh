#!/usr/bin/env bash
# The Linux release, made from the test build's outputs:
#   package_test.sh assemble SOURCE BUILD OUT   packaging/linux/assemble.sh into OUT
#   package_test.sh layout   SOURCE BUILD OUT   the package's files against layout.txt
#   package_test.sh lintian  SOURCE BUILD OUT   lintian: no error, no warning
#   package_test.sh depends  SOURCE BUILD OUT   Depends covers every library the binaries need
#   package_test.sh render   SOURCE BUILD OUT   the unpacked package renders: kelvor-render with
#                                               its own core, a new user's first start, the LV2 bundle
#   package_test.sh tarball  SOURCE BUILD OUT   the tarball's files and its per-user install.sh
# Every location (home, settings, data) points into OUT; nothing of the
# user's is touched.
set -euo pipefail
STEP=$1 SOURCE=$2 BUILD=$3 OUT=$4
HERE="$(cd "$(dirname "$0")" && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }
deb() { compgen -G "$OUT/kelvor_*_amd64.deb" | head -1; }
tarball() { compgen -G "$OUT/kelvor-*-linux-x86_64.tar.xz" | head -1; }
# An environment of its own under $1: home, settings and data folders.
isolated() {
  local dir=$1
  mkdir -p "$dir/home" "$dir/config" "$dir/data"
  export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_DATA_HOME="$dir/home/.local/share"
  export KELVOR_CONFIG_DIR="$dir/config" KELVOR_DATA_DIR="$dir/data" KELVOR_DIALOGS=headless
  unset KELVOR_SYSTEM_DATA_DIRS
}
signal="$BUILD/assets/test-signal.wav"
core_build="$BUILD/KELVOR.so"
audio_diff="$BUILD/tools/kelvor-render/kelvor-audio-diff"

case $STEP in
assemble)
  rm -rf "$OUT"
  bash "$SOURCE/packaging/linux/assemble.sh" "$BUILD" "$OUT"
  [ -f "$(deb)" ] && [ -f "$(tarball)" ] || fail "no package or tarball in $OUT"
  ;;

layout)
  # "mode owner/group size date time path[ -> target]" -> "mode owner path[ -> target]"
  listing=$(dpkg-deb -c "$(deb)" | awk '{ $3 = $4 = $5 = ""; print }' | sed -E 's/ +/ /g; s| \./| |')
  bad=0
  while IFS= read -r line; do
    mode=${line%% *} rest=${line#* } owner=${rest%% *} path=${rest#* }
    [ "$owner" = root/root ] || { echo "not root's: $line"; bad=1; }
    [[ $mode == d* ]] && continue
    path=${path%% -> *}
    grep -qxF -- "file $mode $path" "$HERE/layout.txt" && continue
    [[ $mode == l* ]] && grep -qF -- "link $path -> " "$HERE/layout.txt" && continue
    ok=0
    while read -r _ place; do [[ $path == "$place"* ]] && ok=1; done < <(grep '^under ' "$HERE/layout.txt")
    [ $ok = 1 ] && [[ $mode == -rw-r--r-- ]] || { echo "not in the layout: $mode $path"; bad=1; }
  done <<<"$listing"
  while IFS= read -r want; do
    kind=${want%% *} rest=${want#* }
    if [ "$kind" = file ]; then
      grep -qxF -- "${rest%% *} root/root ${rest#* }" <<<"$listing" || { echo "missing: $want"; bad=1; }
    else
      grep -qE -- "^l[rwx-]{9} root/root $(sed 's/[.]/[.]/g' <<<"$rest")\$" <<<"$listing" || { echo "missing: $want"; bad=1; }
    fi
  done < <(grep -E '^(file|link) ' "$HERE/layout.txt")
  # The whole factory library, no more.
  built=$(cd "$BUILD/factory/KELVOR Bank Folder" && find . -type f | sed 's|^\./||' | sort)
  packaged=$(grep -o ' usr/share/kelvor/KELVOR Bank Folder/.*' <<<"$listing" | sed 's|^ usr/share/kelvor/KELVOR Bank Folder/||' | grep -v -e '/$' -e '^$' | sort)
  [ "$built" = "$packaged" ] || { diff <(echo "$built") <(echo "$packaged") | head; echo "the packaged factory library differs from the build's"; bad=1; }
  [ $bad = 0 ] || fail "the package's files do not match tests/package/layout.txt"
  ;;

lintian)
  # Errors and warnings fail; each override in packaging/linux/lintian-overrides says why.
  lintian --fail-on error,warning --tag-display-limit 0 "$(deb)" || fail "lintian"
  ;;

depends)
  root="$OUT/depends-root"
  rm -rf "$root" && dpkg-deb -x "$(deb)" "$root"
  depends=$(dpkg-deb -f "$(deb)" Depends)
  declared=$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/ //g' | sort -u)
  bad=0 count=0
  cache=$(ldconfig -p)
  while IFS= read -r elf; do
    while read -r lib; do
      path=$(awk -v l="$lib" '$1 == l && /x86-64/ { print $NF; exit }' <<<"$cache")
      [ -n "$path" ] || { echo "${elf#$root/}: $lib is not installed here"; bad=1; continue; }
      owner=""
      for candidate in "$path" "$(realpath "$path")" "${path/#\/usr\/lib/\/lib}" "${path/#\/lib/\/usr\/lib}"; do
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$owner" ] && break
      done
      [ -n "$owner" ] || { echo "${elf#$root/}: no package owns $path"; bad=1; continue; }
      count=$((count + 1))
      grep -qxF "$owner" <<<"$declared" || { echo "${elf#$root/}: $lib comes from $owner, which Depends lacks ($depends)"; bad=1; }
    done < <(objdump -p "$elf" | awk '$1 == "NEEDED" { print $2 }')
  done < <(find "$root" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' _ {} \; -print)
  [ $count -gt 10 ] || fail "only $count libraries were checked: the binaries were not found"
  [ $bad = 0 ] || fail "the declared dependencies do not cover the linked libraries"
  ;;

render)
  root="$OUT/render-root"
  rm -rf "$root" "$OUT/render" && dpkg-deb -x "$(deb)" "$root"
  isolated "$OUT/render"
  # The packaged kelvor-render uses the core installed with it.
  "$root/usr/bin/kelvor-render" --help | grep -qF "$root/usr/lib/vst/Tolvane/KELVOR/KELVOR.so" \
    || fail "the unpacked kelvor-render does not default to the unpacked core"
  # A new user's first start: the system's factory library is copied into
  # their bank folder, and they are told once.
  KELVOR_SYSTEM_DATA_DIRS="$root/usr/share" "$root/usr/bin/kelvor-render" --quiet \
    --preset "000 Introduction||21 Doppler Fly-By" "$signal" "$OUT/render/packaged.wav" >"$OUT/render/log" 2>&1 \
    || { cat "$OUT/render/log"; fail "the unpacked package did not render"; }
  diff -r "$root/usr/share/kelvor/KELVOR Bank Folder" "$OUT/render/data/KELVOR Bank Folder" \
    || fail "the first start did not copy the factory library into the user's bank folder"
  grep -q "your own bank folder" "$OUT/render/data/KELVOR Library Notice.txt" || fail "no notice of the first start"
  # The stripped, packaged core sounds as the build's does.
  "$BUILD/tools/kelvor-render/kelvor-render" --quiet --plugin "$core_build" \
    --preset "000 Introduction||21 Doppler Fly-By" "$signal" "$OUT/render/built.wav" >/dev/null
  "$audio_diff" "$OUT/render/packaged.wav" "$OUT/render/built.wav" || fail "the packaged core renders differently"

  # The LV2 bundle loads the system's core through its link: a host on lilv
  # renders as kelvor-render does.
  lv2_render="$BUILD/tests/adapter/kelvor-lv2-render"
  if [ -x "$lv2_render" ]; then
    "$audio_diff" --float-copy "$signal" "$OUT/render/in.wav"
    LV2_PATH="$root/usr/lib/lv2" "$lv2_render" --block 512 --set Volume=0.3 \
      https://www.tolvane.com/plugins/KELVOR "$OUT/render/in.wav" "$OUT/render/lv2.wav" >"$OUT/render/log" 2>&1 \
      || { cat "$OUT/render/log"; fail "the packaged LV2 bundle did not render"; }
    "$root/usr/bin/kelvor-render" --quiet --stopped --block 512 --set Volume=0.3 "$OUT/render/in.wav" "$OUT/render/core.wav" >/dev/null
    "$audio_diff" "$OUT/render/lv2.wav" "$OUT/render/core.wav" || fail "the packaged LV2 bundle renders differently from its core"
  else
    echo "kelvor-lv2-render was not built (liblilv-dev missing): the LV2 bundle's rendering is not checked"
  fi
  ;;

tarball)
  dir="$OUT/tarball"
  rm -rf "$dir" && mkdir -p "$dir/unpacked"
  tar -C "$dir/unpacked" -xJf "$(tarball)"
  top=$(echo "$dir"/unpacked/*)
  # The package's files, INSTALL and install.sh.
  in_tar=$(cd "$top" && find . ! -type d | sed 's|^\./||' | sort)
  in_deb=$( (dpkg-deb -c "$(deb)" | grep -v '^d' | sed -E 's/^([^ ]+ +){5}\.\///; s/ -> .*//'; printf '%s\n' INSTALL install.sh) \
    | grep -v '^usr/share/lintian/' | sort)
  [ "$in_tar" = "$in_deb" ] || { diff <(echo "$in_deb") <(echo "$in_tar") | head; fail "the tarball's files differ from the package's"; }

  isolated "$dir/user"
  unset KELVOR_DATA_DIR KELVOR_CONFIG_DIR # install.sh and the core use the XDG folders in the private home
  "$top/install.sh" >/dev/null
  mine="$XDG_DATA_HOME/Tolvane/KELVOR Bank Folder"
  for f in "$HOME/.vst/Tolvane/KELVOR/KELVOR.so" "$HOME/.vst3/KELVOR.vst3/Contents/Resources/KELVOR.so" \
           "$HOME/.lv2/KELVOR.lv2/Resources/KELVOR.so"; do
    [ -f "$f" ] && [ ! -L "$f" ] && cmp -s "$f" "$top/usr/lib/vst/Tolvane/KELVOR/KELVOR.so" || fail "$f is not a copy of the core"
  done
  [ -x "$HOME/.local/bin/kelvor" ] && [ -x "$HOME/.local/bin/kelvor-render" ] || fail "the programs are not in ~/.local/bin"
  grep -qxF "Exec=\"$HOME/.local/bin/kelvor\"" "$XDG_DATA_HOME/applications/kelvor.desktop" || fail "the menu entry does not start ~/.local/bin/kelvor"
  diff -r "$top/usr/share/kelvor/KELVOR Bank Folder" "$mine" >/dev/null || fail "the factory library is not in $mine"
  # The installed programs render with the installed core and library.
  "$HOME/.local/bin/kelvor-render" --quiet --plugin "$HOME/.vst/Tolvane/KELVOR/KELVOR.so" \
    --preset "000 Introduction||21 Doppler Fly-By" "$signal" "$dir/out.wav" >/dev/null || fail "the per-user install does not render"
  # A second install keeps a preset the user changed; --uninstall keeps presets and settings.
  echo mine >"$mine/000 Introduction/21 Doppler Fly-By.fxp"
  "$top/install.sh" >/dev/null
  [ "$(cat "$mine/000 Introduction/21 Doppler Fly-By.fxp")" = mine ] || fail "a second install replaced the user's preset"
  "$top/install.sh" --uninstall >/dev/null
  for f in "$HOME/.vst/Tolvane/KELVOR/KELVOR.so" "$HOME/.vst3/KELVOR.vst3" "$HOME/.lv2/KELVOR.lv2" "$HOME/.local/bin/kelvor"; do
    [ ! -e "$f" ] || fail "--uninstall left $f"
  done
  [ -f "$mine/000 Introduction/21 Doppler Fly-By.fxp" ] && [ -d "$XDG_CONFIG_HOME/Tolvane" ] || fail "--uninstall removed the user's presets or settings"
  ;;

*) fail "unknown step $STEP" ;;
esac
echo "ok: $STEP"
