#!/usr/bin/env bash
# assemble.sh BUILD OUT
# Makes the Linux release from a build's outputs (the targets KELVOR,
# kelvor-render, kelvor_factory_library, KELVOR_Adapter_VST3, _LV2 and
# _Standalone):
#   OUT/kelvor_<version>_amd64.deb               the Debian package
#   OUT/kelvor-<version>-linux-x86_64.tar.xz     the same files, INSTALL and
#                                                install.sh for a per-user install
#   OUT/root/                                    the package's tree, as installed
# The package's dependencies come from dpkg-shlibdeps. Binaries are stripped.
# scripts/package.sh builds and calls it; the package tests call it on the
# test build.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD="$(cd "${1:?usage: assemble.sh BUILD OUT}" && pwd)"
mkdir -p "${2:?usage: assemble.sh BUILD OUT}"
OUT="$(cd "$2" && pwd)"

# The version as the plug-in shows it ("1.0.0a"): the project's number and the
# release letter. The Debian version adds the package revision.
number=$(sed -nE 's/^project\(KELVOR VERSION ([0-9.]+).*/\1/p' "$ROOT/CMakeLists.txt")
letter=$(sed -nE "s/.*kVersionLetter = '([a-z])'.*/\1/p" "$ROOT/core/editor/VersionText.h")
[ -n "$number" ] && [ -n "$letter" ] || { echo "assemble: cannot read the version" >&2; exit 1; }
VERSION="$number$letter"
DEB_VERSION="$VERSION-1"

core="$BUILD/KELVOR.so"
render="$BUILD/tools/kelvor-render/kelvor-render"
app="$BUILD/adapter/Standalone/KELVOR"
vst3="$BUILD/adapter/VST3/KELVOR.vst3"
lv2="$BUILD/adapter/LV2/KELVOR.lv2"
library="$BUILD/factory/KELVOR Bank Folder"
guide="$ROOT/docs/user-guide/KELVOR User Guide.html"
for f in "$core" "$render" "$app" "$vst3" "$lv2" "$library" "$guide"; do
  [ -e "$f" ] || { echo "assemble: $f is missing (build the release targets first)" >&2; exit 1; }
done

# ---- the tree, as installed
STAGE="$OUT/root"
rm -rf "$STAGE"
mkdir -p "$STAGE"
# The core's folder is the one the adapter's install-folder rule names
# (<vst folder>/Tolvane/KELVOR/KELVOR.so).
CORE_DIR=usr/lib/vst/Tolvane/KELVOR
install -D -m 0644 "$core" "$STAGE/$CORE_DIR/KELVOR.so"
install -D -m 0755 "$render" "$STAGE/usr/bin/kelvor-render"
install -D -m 0755 "$app" "$STAGE/usr/bin/kelvor"
mkdir -p "$STAGE/usr/lib/vst3" "$STAGE/usr/lib/lv2"
cp -R "$vst3" "$STAGE/usr/lib/vst3/"
cp -R "$lv2" "$STAGE/usr/lib/lv2/"
# Each bundle finds the system's one core through a link in its resources, so
# that every format loads the same file.
for res in usr/lib/vst3/KELVOR.vst3/Contents/Resources usr/lib/lv2/KELVOR.lv2/Resources; do
  mkdir -p "$STAGE/$res"
  rm -f "$STAGE/$res/KELVOR.so"
  ln -s "$(realpath -m --relative-to="/$res" "/$CORE_DIR/KELVOR.so")" "$STAGE/$res/KELVOR.so"
done
mkdir -p "$STAGE/usr/share/kelvor"
cp -R "$library" "$STAGE/usr/share/kelvor/"
install -m 0644 "$guide" "$STAGE/usr/share/kelvor/"
install -D -m 0644 "$HERE/kelvor.desktop" "$STAGE/usr/share/applications/kelvor.desktop"
install -D -m 0644 "$HERE/kelvor.svg" "$STAGE/usr/share/icons/hicolor/scalable/apps/kelvor.svg"
for page in kelvor.1 kelvor-render.1; do
  mkdir -p "$STAGE/usr/share/man/man1"
  gzip -9n <"$HERE/$page" >"$STAGE/usr/share/man/man1/$page.gz"
done
DOC="$STAGE/usr/share/doc/kelvor"
install -D -m 0644 "$HERE/copyright" "$DOC/copyright"
# The changelog's date is the last commit's, so that a rebuild makes the same file.
date=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || date +%s)
sed -e "s/@VERSION@/$DEB_VERSION/" -e "s/@DATE@/$(LC_ALL=C date -R -u -d "@$date")/" "$HERE/changelog" | gzip -9n >"$DOC/changelog.Debian.gz"
install -D -m 0644 "$HERE/lintian-overrides" "$STAGE/usr/share/lintian/overrides/kelvor"

# Plain permissions (a build folder may carry others), stripped binaries.
find "$STAGE" -type d -exec chmod 0755 {} +
find "$STAGE" -type f -exec chmod 0644 {} +
chmod 0755 "$STAGE/usr/bin/"*
elf_files() { find "$STAGE" -type f -exec sh -c 'head -c 4 "$1" | grep -q "ELF"' _ {} \; -print; }
mapfile -t elves < <(elf_files)
strip --strip-unneeded --remove-section=.comment --remove-section=.note "${elves[@]}"

# ---- the package
PKG="$OUT/pkg"
rm -rf "$PKG"
cp -a "$STAGE" "$PKG"
mkdir -p "$PKG/DEBIAN"
# dpkg-shlibdeps reads the package's name from debian/control.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
printf 'Source: kelvor\n\nPackage: kelvor\nArchitecture: amd64\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "${elves[@]/#$STAGE/$PKG}" 2>"$work/shlibdeps.log") \
  || { cat "$work/shlibdeps.log" >&2; exit 1; }
depends=${depends#shlibs:Depends=}
[ -n "$depends" ] || { echo "assemble: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
size=$(du -sk --apparent-size "$STAGE" | cut -f1)
sed -e "s/@VERSION@/$DEB_VERSION/" -e "s/@INSTALLED_SIZE@/$size/" -e "s/@DEPENDS@/$depends/" "$HERE/control.in" >"$PKG/DEBIAN/control"
(cd "$PKG" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$PKG/DEBIAN/md5sums"
chmod 0644 "$PKG/DEBIAN/control" "$PKG/DEBIAN/md5sums"
DEB="$OUT/kelvor_${DEB_VERSION}_amd64.deb"
rm -f "$OUT"/kelvor_*_amd64.deb
dpkg-deb --root-owner-group -Zxz --build "$PKG" "$DEB" >/dev/null
rm -rf "$PKG"
echo "package: $DEB"

# ---- the tarball: the same tree, INSTALL and install.sh
NAME="kelvor-$VERSION-linux-x86_64"
TAR="$OUT/$NAME.tar.xz"
mkdir -p "$work/$NAME"
cp -a "$STAGE/." "$work/$NAME/"
rm -rf "$work/$NAME/usr/share/lintian"
install -m 0644 "$HERE/INSTALL" "$work/$NAME/INSTALL"
install -m 0755 "$HERE/install-user.sh" "$work/$NAME/install.sh"
rm -f "$OUT"/kelvor-*-linux-x86_64.tar.xz
tar -C "$work" --owner=0 --group=0 --numeric-owner --sort=name --mtime="@$date" -cJf "$TAR" "$NAME"
echo "tarball: $TAR"
