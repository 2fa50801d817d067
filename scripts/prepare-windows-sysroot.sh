#!/usr/bin/env bash
# Prepares the cross sysroot of the Windows build: static mingw-w64 builds of
# the libraries Debian has no mingw package of, built from Debian's own source
# packages (libpng, pixman, freetype, cairo) and from /usr/src/googletest.
# zlib is Debian's libz-mingw-w64-dev.
#
# The sources come through `apt-get source` with an apt configuration of our
# own (a deb-src line for the mirror the system already uses, lists in our
# cache folder): the system's apt sources are never changed.
#
# The sysroot is cached per machine under
#   ${XDG_CACHE_HOME:-~/.cache}/kelvor/mingw-sysroot-<key>
# where <key> is a hash of this script, the toolchain file, the compiler and
# the exact source versions, so it is built once and rebuilt only when one of
# them changes. Prints the sysroot's path as its last line.
#
#   scripts/prepare-windows-sysroot.sh [--jobs N]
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
SOURCE_PACKAGES=(libpng1.6 pixman freetype cairo)

log() { echo "[windows-sysroot] $*" >&2; }

# --- a private apt configuration with deb-src lines -------------------------
# The mirror and suite of the system's first Debian source (deb822 or one-line
# form); security updates are added when the system uses them.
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

# The version apt-get source would fetch for a source package.
source_version() {
  apt-get "${APT_OPTS[@]}" source --print-uris "$1" 2>/dev/null |
    awk -v p="$1" '$2 ~ /\.dsc$/ {sub("^" p "_", "", $2); sub(/\.dsc$/, "", $2); print $2; exit}'
}

# One preparation at a time per machine (two builds starting together would
# share the work folder).
mkdir -p "$CACHE"
exec 9>"$CACHE/mingw-sysroot.lock"
flock 9

prepare_apt
declare -A VERSION
KEY_INPUT="$(cat "${BASH_SOURCE[0]}" "$TOOLCHAIN")"
for p in "${SOURCE_PACKAGES[@]}"; do
  VERSION[$p]="$(source_version "$p")"
  [ -n "${VERSION[$p]}" ] || { echo "apt-get source knows no package $p" >&2; exit 1; }
  KEY_INPUT+=$'\n'"$p ${VERSION[$p]}"
done
KEY_INPUT+=$'\n'"zlib $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
KEY_INPUT+=$'\n'"googletest $(dpkg-query -W -f='${Version}' googletest)"
KEY_INPUT+=$'\n'"compiler $($TRIPLE-g++-posix --version | head -1)"
KEY="$(printf '%s' "$KEY_INPUT" | sha256sum | cut -c1-16)"
SYSROOT="$CACHE/mingw-sysroot-$KEY"

if [ -f "$SYSROOT/.complete" ]; then
  log "cached: $SYSROOT"
  echo "$SYSROOT"
  exit 0
fi

# --- build ----------------------------------------------------------------
WORK="$CACHE/work-$KEY"
rm -rf "$WORK" "$SYSROOT"
mkdir -p "$WORK" "$SYSROOT/lib/pkgconfig" "$SYSROOT/include"
trap 'log "failed; the half-built sysroot is removed"; rm -rf "$SYSROOT"' ERR
START=$(date +%s)

# zlib: Debian's mingw build; a .pc file in the sysroot that names the static archive.
cat >"$SYSROOT/lib/pkgconfig/zlib.pc" <<PC
prefix=/usr/$TRIPLE
Name: zlib
Description: zlib compression library (libz-mingw-w64-dev)
Version: 1.2.13
Libs: /usr/$TRIPLE/lib/libz.a
Cflags: -I/usr/$TRIPLE/include
PC

# Unpacks a source package with Debian's changes. When the mirror lacks the
# Debian part of a package (it happens with old-style .diff.gz packages), the
# upstream tarball apt fetched is unpacked alone: the cross build needs none
# of the Debian packaging, and the note goes into the sysroot's VERSIONS.
# (fetch runs in a command substitution: its notes go to a file.)
fetch() {
  local p="$1" dir
  if ! (cd "$WORK" && apt-get "${APT_OPTS[@]}" source -qq "$p=${VERSION[$p]}" >&2); then
    local orig
    orig=$(find "$WORK" -maxdepth 1 -name "${p}_*.orig.tar.*" -print -quit)
    [ -n "$orig" ] || { echo "apt-get source $p failed" >&2; return 1; }
    log "$p: the Debian changes are not on the mirror; using the upstream source $(basename "$orig")"
    echo "$p: upstream source only ($(basename "$orig")), the Debian diff was not available" >>"$WORK/NOTES"
    tar -C "$WORK" -xf "$orig"
  fi
  dir=$(find "$WORK" -maxdepth 1 -mindepth 1 -type d \( -name "$p-*" -o -name "${p%1.6}-*" \) -print -quit)
  [ -n "$dir" ] || { echo "no source folder for $p" >&2; return 1; }
  echo "$dir"
}

export PKG_CONFIG_LIBDIR="$SYSROOT/lib/pkgconfig"
export PKG_CONFIG_PATH=""
CROSS_ENV=(CC="$TRIPLE-gcc-posix" CXX="$TRIPLE-g++-posix" AR="$TRIPLE-ar" RANLIB="$TRIPLE-ranlib"
           STRIP="$TRIPLE-strip" CFLAGS="-O2" LDFLAGS="-static")
CMAKE_CROSS=(-DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DKELVOR_WINDOWS_SYSROOT="$SYSROOT" -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX="$SYSROOT" -DBUILD_SHARED_LIBS=OFF)

log "libpng ${VERSION[libpng1.6]}"
src=$(fetch libpng1.6)
cmake -S "$src" -B "$WORK/build-libpng" "${CMAKE_CROSS[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR=/usr/$TRIPLE/include -DZLIB_LIBRARY=/usr/$TRIPLE/lib/libz.a >&2
nice -n 10 cmake --build "$WORK/build-libpng" -j"$JOBS" >&2
cmake --install "$WORK/build-libpng" >&2

log "pixman ${VERSION[pixman]}"
src=$(fetch pixman)
(cd "$src" && env "${CROSS_ENV[@]}" ./configure -q --host=$TRIPLE --prefix="$SYSROOT" --enable-static --disable-shared \
   --disable-gtk --disable-libpng --disable-openmp >&2 &&
 nice -n 10 make -j"$JOBS" -C pixman >&2 && make -C pixman install >&2 && make install-pkgconfigDATA >&2)

log "freetype ${VERSION[freetype]}"
src=$(fetch freetype)
cmake -S "$src" -B "$WORK/build-freetype" "${CMAKE_CROSS[@]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
  -DZLIB_INCLUDE_DIR=/usr/$TRIPLE/include -DZLIB_LIBRARY=/usr/$TRIPLE/lib/libz.a >&2
nice -n 10 cmake --build "$WORK/build-freetype" -j"$JOBS" >&2
cmake --install "$WORK/build-freetype" >&2

# cairo: the image and Win32 surfaces, PNG, and FreeType fonts without
# fontconfig (on Windows the font files are found through the system).
log "cairo ${VERSION[cairo]}"
src=$(fetch cairo)
# Debian's patches change configure.ac and Makefile.am files only for what
# this build leaves out (the perf utilities, maintainer mode, the shared
# library's exported symbols); the release's generated configure and
# Makefile.in files serve as they are. The patched inputs get the time stamp
# of the oldest generated file back, so that make does not ask for the
# autotools (which the machine need not have).
(cd "$src" && find . -path ./debian -prune -o -path ./.pc -prune -o -type f \
   \( -name configure.ac -o -name 'configure.ac.*' -o -name Makefile.am -o -name '*.m4' \) -newer aclocal.m4 -print0 |
   xargs -0 -r touch -r aclocal.m4)
(cd "$src" && env "${CROSS_ENV[@]}" CPPFLAGS="-DCAIRO_WIN32_STATIC_BUILD" ./configure -q --host=$TRIPLE --prefix="$SYSROOT" \
   --enable-static --disable-shared --enable-win32 --enable-win32-font --enable-ft --disable-fc --enable-png \
   --disable-xlib --disable-xcb --disable-xlib-xrender --disable-quartz --disable-script --disable-ps --disable-pdf \
   --disable-svg --disable-interpreter --disable-trace --disable-gobject --disable-valgrind --disable-full-testing >&2 &&
 nice -n 10 make -j"$JOBS" -C src >&2 && make -C src install >&2)
# Whoever includes cairo's headers links the static archive.
sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DCAIRO_WIN32_STATIC_BUILD/' "$SYSROOT"/lib/pkgconfig/cairo*.pc

log "googletest $(dpkg-query -W -f='${Version}' googletest)"
cmake -S /usr/src/googletest -B "$WORK/build-googletest" "${CMAKE_CROSS[@]}" -Dgtest_disable_pthreads=OFF >&2
nice -n 10 cmake --build "$WORK/build-googletest" -j"$JOBS" >&2
cmake --install "$WORK/build-googletest" >&2

printf '%s\n' "$KEY_INPUT" | tail -n +2 | grep -E '^(libpng1.6|pixman|freetype|cairo|zlib|googletest|compiler) ' >"$SYSROOT/VERSIONS"
[ ! -f "$WORK/NOTES" ] || cat "$WORK/NOTES" >>"$SYSROOT/VERSIONS"
touch "$SYSROOT/.complete"
rm -rf "$WORK"
trap - ERR
log "built in $(( $(date +%s) - START )) s: $SYSROOT"
echo "$SYSROOT"
