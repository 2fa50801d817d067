#!/usr/bin/env bash
# Builds KELVOR for Windows x86-64 into build-windows/: cross-compiled on
# Debian with mingw-w64 (posix threads, static runtime), against the cached
# cross sysroot (scripts/prepare-windows-sysroot.sh). The deliverables go to
# build-windows/dist/: KELVOR.dll, KELVOR.vst3, the standalone KELVOR.exe, the
# factory library and the user guide.
#
# The programs that run at build and test time on this machine (the skin and
# factory library generators, the Linux reference render and its comparison)
# come from a native build of the same sources: KELVOR_NATIVE_BUILD_DIR when
# set (scripts/test.sh passes its own build), else build-windows/native-tools,
# configured here. Only those targets are built in it.
# With --test, the Windows test suites then run under Wine through ctest.
#
#   scripts/build-windows.sh [--test] [--jobs N]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
JOBS=2
RUN_TESTS=0
while (($#)); do
  case "$1" in
    --test) RUN_TESTS=1; shift ;;
    --jobs) JOBS="$2"; shift 2 ;;
    *) echo "usage: $0 [--test] [--jobs N]" >&2; exit 2 ;;
  esac
done
OUT="${KELVOR_WINDOWS_BUILD_DIR:-$ROOT/build-windows}"

SYSROOT="$(bash "$ROOT/scripts/prepare-windows-sysroot.sh" --jobs "$JOBS" | tail -1)"
echo "cross sysroot: $SYSROOT"
# libjpeg-turbo for the adapter's JUCE, cached on its own.
JPEG="$(bash "$ROOT/scripts/prepare-windows-jpeg.sh" --jobs "$JOBS" | tail -1)"
echo "libjpeg: $JPEG"

source scripts/deps.sh
kelvor_cmake_launcher
NATIVE="${KELVOR_NATIVE_BUILD_DIR:-$OUT/native-tools}"
if [ ! -f "$NATIVE/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$NATIVE" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOR_BUILD_TESTS=OFF -DKELVOR_BUILD_ADAPTER=OFF \
    "${KELVOR_LAUNCHER[@]}"
fi
nice -n 10 cmake --build "$NATIVE" -j"$JOBS" \
  --target kelvor-skingen kelvor-factory kelvor-render kelvor-test-signal kelvor-audio-diff
echo "native tools: $NATIVE"

cmake -S "$ROOT" -B "$OUT" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DKELVOR_WINDOWS_SYSROOT="$SYSROOT" -DKELVOR_WINDOWS_JPEG_ROOT="$JPEG" -DKELVOR_NATIVE_TOOLS="$NATIVE/KelvorNativeTools.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOR_BUILD_TESTS=ON "${KELVOR_LAUNCHER[@]}"
nice -n 10 cmake --build "$OUT" -j"$JOBS"
echo "Windows deliverables: $OUT/dist"

if ((RUN_TESTS)); then
  (cd "$OUT" && ctest -j"$JOBS" --output-on-failure)
fi
