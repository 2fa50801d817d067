#!/usr/bin/env bash
# Installs what is missing, builds everything (core, tools, tests, benchmarks,
# adapter) and runs every test. X11 tests run under a virtual display. Then
# the sanitizer job (scripts/sanitize.sh: the core's tests under ASan and
# UBSan, the stress test under ThreadSanitizer) and a short bounded run of
# every fuzzer (scripts/fuzz.sh), each in a build folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kelvor_install_deps

BUILD=${KELVOR_BUILD_DIR:-build}
kelvor_cmake_launcher
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOR_BUILD_TESTS=ON "${KELVOR_LAUNCHER[@]}"
cmake --build "$BUILD" -j"$(nproc)"
(cd "$BUILD" && xvfb-run -a -s "-screen 0 2560x1440x24" ctest --output-on-failure -j2)

bash scripts/sanitize.sh
bash scripts/fuzz.sh --seconds "${KELVOR_FUZZ_SECONDS:-30}"
