#!/usr/bin/env bash
# Installs what is missing, builds everything (core, tools, tests, benchmarks,
# adapter) and runs every test. X11 tests run under a virtual display. Then
# the sanitizer job (scripts/sanitize.sh: the core's tests under ASan and
# UBSan, the stress test under ThreadSanitizer), a short bounded run of every
# fuzzer (scripts/fuzz.sh), each in a build folder of its own, and the Windows
# build with its tests under Wine (scripts/build-windows.sh --test; its
# generators and the Linux reference render come from the build above).
#
# The cross sysroot of the Windows build is prepared in the background from
# the start (it is cached per machine; on a fresh machine its single-threaded
# configure steps overlap the native build). At the end, and when a stage
# fails, the time of each stage is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

stages=()
stage_name=""
stage_start=$SECONDS
print_stages() {
  local status=$?
  [ -z "$stage_name" ] || stages+=("$(printf '%-34s %3d:%02d  (failed)' "$stage_name" $(((SECONDS - stage_start) / 60)) $(((SECONDS - stage_start) % 60)))")
  echo
  echo "Stage durations (min:s):"
  printf '  %s\n' "${stages[@]}"
  printf '  %-34s %3d:%02d\n' "total" $((SECONDS / 60)) $((SECONDS % 60))
  exit $status
}
trap print_stages EXIT
# stage NAME COMMAND...: runs the command and records how long it took.
stage() {
  stage_name=$1
  stage_start=$SECONDS
  shift
  "$@"
  stages+=("$(printf '%-34s %3d:%02d' "$stage_name" $(((SECONDS - stage_start) / 60)) $(((SECONDS - stage_start) % 60)))")
  stage_name=""
}

stage "packages" kelvor_install_deps

SYSROOT_LOG=${KELVOR_SYSROOT_LOG:-build-windows/sysroot.log}
mkdir -p "$(dirname "$SYSROOT_LOG")"
bash scripts/prepare-windows-sysroot.sh --jobs 1 >"$SYSROOT_LOG" 2>&1 &
sysroot_job=$!

BUILD=${KELVOR_BUILD_DIR:-build}
kelvor_cmake_launcher
native_build() {
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOR_BUILD_TESTS=ON "${KELVOR_LAUNCHER[@]}"
  cmake --build "$BUILD" -j"$(nproc)"
}
stage "native build" native_build
stage "native tests" bash -c "cd '$BUILD' && xvfb-run -a -s '-screen 0 2560x1440x24' ctest --output-on-failure -j2"

stage "sanitizers (ASan+UBSan, TSan)" bash scripts/sanitize.sh
stage "fuzzers" bash scripts/fuzz.sh --seconds "${KELVOR_FUZZ_SECONDS:-30}"

# The background preparation must have succeeded (build-windows.sh would
# otherwise start it again, and its log says what failed).
wait_for_sysroot() {
  wait "$sysroot_job" || { tail -20 "$SYSROOT_LOG"; echo "the cross sysroot could not be prepared (log: $SYSROOT_LOG)" >&2; return 1; }
}
stage "cross sysroot (rest of the wait)" wait_for_sysroot
stage "Windows build and Wine tests" env KELVOR_NATIVE_BUILD_DIR="$BUILD" bash scripts/build-windows.sh --test --jobs "$(nproc)"
