#!/usr/bin/env bash
# Installs what is missing, builds KELVOR, installs it for the current user and
# runs its main job: what a host's plug-in scanner sees of the installed core.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kelvor_install_deps

BUILD=${KELVOR_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j"$(nproc)" --target KELVOR kelvor-info
bash scripts/install.sh "$BUILD"
"$BUILD/tools/kelvor-info/kelvor-info" "$HOME/.vst/Tolvane/KELVOR/KELVOR.so"
