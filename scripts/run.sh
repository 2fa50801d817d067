#!/usr/bin/env bash
# Installs what is missing, builds KELVOR, installs it for the current user and
# runs its main job: kelvor-render renders the bundled test signal through the
# installed core with a lazy-mode factory preset, writing the audio and a plot
# of the pan position and levels to out/ (set KELVOR_OUT_DIR to change it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kelvor_install_deps

BUILD=${KELVOR_BUILD_DIR:-build}
kelvor_cmake_launcher
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${KELVOR_LAUNCHER[@]}"
cmake --build "$BUILD" -j"$(nproc)" --target KELVOR kelvor-setup kelvor_factory_library kelvor-render test-signal
cmake --build "$BUILD" -j"$(nproc)" --target KELVOR_Adapter_VST3 KELVOR_Adapter_Standalone
bash scripts/install.sh "$BUILD"

OUT=${KELVOR_OUT_DIR:-out}
mkdir -p "$OUT"
# The factory preset "21 Doppler Fly-By" sweeps the pan from left to right in
# lazy mode, tempo-synced, through the Doppler stage.
"$BUILD/tools/kelvor-render/kelvor-render" --plugin "$HOME/.vst/Tolvane/KELVOR/KELVOR.so" \
  --preset "000 Introduction||21 Doppler Fly-By" \
  "$BUILD/assets/test-signal.wav" "$OUT/test-signal-flyby.wav" --plot "$OUT/test-signal-flyby.png"
