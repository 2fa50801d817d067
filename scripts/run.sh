#!/usr/bin/env bash
# Installs what is missing, builds KELVOR, installs it for the current user and
# runs its main job: kelvor-render renders the bundled test signal through the
# installed core with lazy mode on, writing the audio and a plot of the pan
# position and levels to out/ (set KELVOR_OUT_DIR to change it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kelvor_install_deps

BUILD=${KELVOR_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j"$(nproc)" --target KELVOR kelvor-setup kelvor_factory_library kelvor-render test-signal
cmake --build "$BUILD" -j"$(nproc)" --target KELVOR_Adapter_VST3 KELVOR_Adapter_Standalone
bash scripts/install.sh "$BUILD"

OUT=${KELVOR_OUT_DIR:-out}
mkdir -p "$OUT"
"$BUILD/tools/kelvor-render/kelvor-render" --plugin "$HOME/.vst/Tolvane/KELVOR/KELVOR.so" \
  --set "Disrupt Lazy Mode On=1" \
  "$BUILD/assets/test-signal.wav" "$OUT/test-signal-lazy.wav" --plot "$OUT/test-signal-lazy.png"
