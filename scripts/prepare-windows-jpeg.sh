#!/usr/bin/env bash
# Prepares the static mingw-w64 build of libjpeg-turbo that the Windows build
# of the adapter needs: Debian's JUCE always uses the system's libjpeg (and
# libpng and zlib, which the main cross sysroot has). Built from Debian's own
# source package, as scripts/prepare-windows-sysroot.sh builds the others,
# but cached on its own, so that adding it does not rebuild that sysroot:
#   ${XDG_CACHE_HOME:-~/.cache}/kelvor/mingw-jpeg-<key>
# where <key> is a hash of this script, the toolchain file, the compiler and
# the source version. Prints the folder's path as its last line.
#
# The generated jconfig.h always declares `boolean` as Windows' rpcndr.h does
# (unsigned char) and says so with HAVE_BOOLEAN: the library and everyone who
# includes jpeglib.h, before or after windows.h, agree on the type.
#
# The private apt configuration (deb-src lines for the system's mirror, lists
# in the cache folder) is the same as the main sysroot's; its few lines are
# repeated here because moving them into a shared file would change the main
# script, whose text is part of that sysroot's cache key.
#
#   scripts/prepare-windows-jpeg.sh [--jobs N]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS=2
while (($#)); do
  case "$1" in
    --jobs) JOBS="$2"; shift 2 ;;
    *) echo "usage: $0 [--jobs N]" >&2; exit 2 ;;
  esac
done

TRIPLE=x86_64-w64-mingw32
TOOLCHAIN="$ROOT/cmake/mingw-w64-x86_64.cmake"
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/kelvor"
APTDIR="$CACHE/apt"
PACKAGE=libjpeg-turbo

log() { echo "[windows-jpeg] $*" >&2; }

# --- the private apt configuration (as in prepare-windows-sysroot.sh) -------
system_mirror() {
  local uri="" suite=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk '/^URIs:/ {print $2; exit}' "$f")
    suite=$(awk '/^Suites:/ {print $2; exit}' "$f")
    [ -n "$uri" ] && break
  done
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    read -r uri suite < <(awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i !~ /^\[/) {print $i, $(i+1); exit}}' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || { echo "no Debian mirror found in /etc/apt" >&2; exit 1; }
  echo "$uri $suite"
}

APT_OPTS=()
prepare_apt() {
  mkdir -p "$APTDIR/lists/partial" "$APTDIR/archives/partial" "$APTDIR/parts"
  local uri suite
  read -r uri suite < <(system_mirror)
  printf 'deb-src %s %s main\n' "$uri" "$suite" >"$APTDIR/sources.list"
  APT_OPTS=(-o "Dir::Etc::SourceList=$APTDIR/sources.list" -o "Dir::Etc::SourceParts=$APTDIR/parts"
            -o "Dir::State::Lists=$APTDIR/lists" -o "Dir::Cache=$APTDIR" -o "Dir::Cache::archives=$APTDIR/archives"
            -o "APT::Sandbox::User=root" -o "Debug::NoLocking=1")
  log "apt-get update (deb-src $uri $suite)"
  apt-get "${APT_OPTS[@]}" update -qq >&2
}

# The main sysroot's lock: the two scripts share the apt folder.
mkdir -p "$CACHE"
exec 9>"$CACHE/mingw-sysroot.lock"
flock 9

COMPILER="$($TRIPLE-gcc-posix --version | head -1)"
STATIC_KEY="$(cat "${BASH_SOURCE[0]}" "$TOOLCHAIN"; echo "compiler $COMPILER")"
prepare_apt
# The newest version, with its epoch (libjpeg-turbo has one).
VERSION="$(apt-cache "${APT_OPTS[@]}" showsrc "$PACKAGE" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1)"
[ -n "$VERSION" ] || { echo "apt-get source knows no package $PACKAGE" >&2; exit 1; }
KEY="$(printf '%s\n%s %s' "$STATIC_KEY" "$PACKAGE" "$VERSION" | sha256sum | cut -c1-16)"
PREFIX="$CACHE/mingw-jpeg-$KEY"

if [ -f "$PREFIX/.complete" ]; then
  log "cached: $PREFIX"
  echo "$PREFIX"
  exit 0
fi

WORK="$CACHE/work-jpeg-$KEY"
rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK"
trap 'log "failed; the half-built folder is removed"; rm -rf "$PREFIX"' ERR
START=$(date +%s)

log "$PACKAGE $VERSION"
(cd "$WORK" && apt-get "${APT_OPTS[@]}" source -qq "$PACKAGE=$VERSION" >&2)
src=$(find "$WORK" -maxdepth 1 -mindepth 1 -type d -name "$PACKAGE-*" -print -quit)
[ -n "$src" ] || { echo "no source folder for $PACKAGE" >&2; exit 1; }

# The library alone: no SIMD (it needs nasm; JUCE decodes only small images),
# no TurboJPEG API, no programs.
cmake -S "$src" -B "$WORK/build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DKELVOR_WINDOWS_SYSROOT="$PREFIX" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DWITH_TESTS=OFF >&2

# `boolean` as Windows declares it, always (the generated file declares it
# only when rpcndr.h has not been read, and jmorecfg.h falls back to int).
CONFIG="$WORK/build/jconfig.h"
grep -q 'HAVE_BOOLEAN' "$CONFIG" && sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/d; /HAVE_BOOLEAN/d' "$CONFIG"
cat >>"$CONFIG" <<'H'

/* Windows' rpcndr.h declares boolean as unsigned char, unguarded: the same
   type here, whichever header comes first. */
#ifndef HAVE_BOOLEAN
#define HAVE_BOOLEAN
#endif
typedef unsigned char boolean;
H

nice -n 10 cmake --build "$WORK/build" -j"$JOBS" >&2
cmake --install "$WORK/build" >&2
# The private declarations too, as Debian's libjpeg-dev installs them: JUCE's
# loader reads them (it defines JPEG_INTERNALS).
cp "$src/jpegint.h" "$PREFIX/include/"

echo "$PACKAGE $VERSION" >"$PREFIX/VERSIONS"
echo "$COMPILER" >>"$PREFIX/VERSIONS"
touch "$PREFIX/.complete"
rm -rf "$WORK"
trap - ERR
log "built in $(( $(date +%s) - START )) s: $PREFIX"
echo "$PREFIX"
