#!/usr/bin/env bash
# Builds what a Windows user downloads from the Windows deliverables in a
# dist folder (default build-windows/dist, made by scripts/build-windows.sh):
#
#   KELVOR-<version>-Setup.exe   the installer (Debian's makensis, packaging/windows/KELVOR.nsi)
#   KELVOR-<version>-Windows-x64.zip   the same files for an install by hand, with a read-me
#
# Both are written into the dist folder's parent (build-windows/ by default)
# or into OUT.
#
#   scripts/build-installer.sh [DIST [OUT]]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DIST="$(cd "${1:-$ROOT/build-windows/dist}" && pwd)"
OUT="$(cd "${2:-$(dirname "$DIST")}" && pwd)"

for f in KELVOR.dll "KELVOR User Guide.html" "KELVOR Bank Folder"; do
  [ -e "$DIST/$f" ] || { echo "build-installer: $DIST has no $f (run scripts/build-windows.sh first)" >&2; exit 1; }
done
command -v makensis >/dev/null || { echo "build-installer: makensis is missing (Debian's nsis; scripts/deps.sh installs it)" >&2; exit 1; }

# The version as the plug-in shows it: the project's number and the release letter.
number=$(sed -nE 's/^project\(KELVOR VERSION ([0-9.]+).*/\1/p' "$ROOT/CMakeLists.txt")
letter=$(sed -nE "s/.*kVersionLetter = '([a-z])'.*/\1/p" "$ROOT/core/editor/VersionText.h")
[ -n "$number" ] && [ -n "$letter" ] || { echo "build-installer: cannot read the version" >&2; exit 1; }
VERSION="$number$letter"

SETUP="$OUT/KELVOR-$VERSION-Setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DDIST="$DIST" -DVERSION="$VERSION" -DOUTFILE="$SETUP" "$ROOT/packaging/windows/KELVOR.nsi"
echo "installer: $SETUP"

# The zip: the dist folder's files and the read-me, in a folder of their own.
STAGE=$(mktemp -d)
trap 'rm -rf "$STAGE"' EXIT
mkdir "$STAGE/KELVOR-$VERSION"
cp -r "$DIST"/. "$STAGE/KELVOR-$VERSION/"
sed "s/@VERSION@/$VERSION/g" "$ROOT/packaging/windows/README.txt" | sed 's/$/\r/' >"$STAGE/KELVOR-$VERSION/README.txt"
ZIP="$OUT/KELVOR-$VERSION-Windows-x64.zip"
rm -f "$ZIP"
(cd "$STAGE" && cmake -E tar cf "$ZIP" --format=zip "KELVOR-$VERSION")
echo "zip: $ZIP"
