#!/usr/bin/env bash
# The Windows build's kelvor-render loads KELVOR.dll under Wine and renders
# the bundled test signal with "21 Doppler Fly-By"; the native build's
# kelvor-render renders the same through KELVOR.so. The two outputs are
# compared sample by sample: once from an exact 32-bit float copy of the
# signal (the plug-in's own output), once from the 16-bit signal as bundled
# (the reading and writing of the files as well). Each program has settings
# and data folders of its own in the work folder. The Windows program writes
# into a folder named outside ASCII and outside the ANSI code page (its
# arguments are read from the wide command line), with a plot of each.
#
# They are not equal bit for bit, most likely because the sweep's sine table, its speed and
# smoothing and the volume law call the C library's single-precision sine
# and base-2 exponential, whose last bit differs between glibc and
# mingw-w64's runtime (on each system the engine
# equals its per-sample reference bit for bit: audio_tests). Allowed: 2^-18
# (-108 dB) for the float output (seen: 1.07e-6), one step for the 16-bit
# output (seen: 63 of 352800 samples one step apart).
#   render-matches-linux.sh <wine-run.sh> <kelvor-render.exe> <KELVOR.dll>
#       <native kelvor-render> <native kelvor-audio-diff> <test signal> <factory library> <work folder>
set -euo pipefail
run=$1 winrender=$2 dll=$3 render=$4 diff=$5 signal=$6 library=$7 work=$8
preset="$library/000 Introduction/21 Doppler Fly-By.fxp"
[ -f "$preset" ] || { echo "FAILED: no preset file $preset"; exit 1; }
rm -rf "$work"
mkdir -p "$work"/{linux,windows}-{config,data}
out="$work/Ausgabe Größe Ω"
mkdir -p "$out"
"$diff" --float-copy "$signal" "$work/signal-float.wav"
cp "$signal" "$work/signal-16bit.wav"

declare -A tolerance=([signal-float]=3.814697265625e-06 [signal-16bit]=3.0517578125e-05)
status=0
for input in signal-float signal-16bit; do
  KELVOR_CONFIG_DIR="$work/linux-config" KELVOR_DATA_DIR="$work/linux-data" \
    "$render" --quiet --preset "$preset" "$work/$input.wav" "$work/$input-linux.wav"
  # Wine's drive Z: is the root of the file system.
  KELVOR_CONFIG_DIR="Z:$work/windows-config" KELVOR_DATA_DIR="Z:$work/windows-data" \
    "$run" "$winrender" --quiet --plugin "Z:$dll" --preset "Z:$preset" "Z:$work/$input.wav" "Z:$out/$input-windows.wav" \
    --plot "Z:$out/$input-Ω.png"
  [ -s "$out/$input-Ω.png" ] || { echo "FAILED: no plot written to $out/$input-Ω.png"; status=1; }
  echo -n "$input: "
  "$diff" --tolerance "${tolerance[$input]}" "$work/$input-linux.wav" "$out/$input-windows.wav" || status=1
done
exit $status
