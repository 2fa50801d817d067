#!/usr/bin/env bash
# Installs what is missing, builds everything (core, tools, tests, benchmarks,
# adapter) and runs every test. X11 tests run under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kelvor_install_deps

BUILD=${KELVOR_BUILD_DIR:-build}
kelvor_cmake_launcher
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOR_BUILD_TESTS=ON "${KELVOR_LAUNCHER[@]}"
cmake --build "$BUILD" -j"$(nproc)"
cd "$BUILD"
xvfb-run -a -s "-screen 0 2560x1440x24" ctest --output-on-failure -j2
