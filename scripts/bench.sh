#!/usr/bin/env bash
# Measures the audio path, start-up and program change in one run: KELVOR's
# modes beside DPF's PingPongPan and a plain stereo copy loop, every
# benchmark interleaved with the others, medians of the repetitions. Prints
# the table and keeps it, with the machine it came from, in
# docs/PERFORMANCE.md (between the bench markers).
#
#   scripts/bench.sh [--baseline <KELVOR.so of an earlier build>] [--instructions] [--no-docs]
#
#   --baseline      also measures that build in the same run ("today" column)
#   --instructions  adds instructions per sample of each mode (valgrind
#                   --tool=callgrind), which do not depend on the machine's load
#   --no-docs       prints only
#
# KELVOR_BUILD_DIR (default: build) is the build folder; BENCH_REPETITIONS
# (default: 9) the repetitions of each benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${KELVOR_BUILD_DIR:-build}
REPETITIONS=${BENCH_REPETITIONS:-9}
BASELINE=""
INSTRUCTIONS=0
DOCS=1
while [ $# -gt 0 ]; do
  case "$1" in
    --baseline) BASELINE="$2"; shift 2 ;;
    --instructions) INSTRUCTIONS=1; shift ;;
    --no-docs) DOCS=0; shift ;;
    *) echo "usage: $0 [--baseline <KELVOR.so>] [--instructions] [--no-docs]" >&2; exit 2 ;;
  esac
done

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOR_BUILD_TESTS=ON -DKELVOR_BUILD_ADAPTER=OFF
fi
cmake --build "$BUILD" -j2 --target kelvor_bench
BENCH="$BUILD/tests/bench/kelvor_bench"

LOG=$(mktemp)
trap 'rm -f "$LOG" "$LOG.ir"' EXIT
ARGS=(--benchmark_repetitions="$REPETITIONS" --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)
[ -n "$BASELINE" ] && ARGS+=(--baseline="$BASELINE")
LOAD=$(cut -d' ' -f1-3 /proc/loadavg)
"$BENCH" "${ARGS[@]}" > "$LOG"
# The tables follow Google Benchmark's own report.
TABLES=$(sed -n '/^Audio path:/,$p' "$LOG")

if [ "$INSTRUCTIONS" = 1 ]; then
  BLOCKS=200
  {
    echo
    echo "Instructions per stereo sample (valgrind --tool=callgrind, $BLOCKS blocks of 512 after settling):"
    echo
    echo "| mode | instructions per sample | × PingPongPan |"
    echo "| --- | ---: | ---: |"
    # The peer first: every mode is also given as a multiple of it.
    PEER=""
    for mode in PingPongPan StaticPan DefaultProgram LazyMode DopplerOn LazyDoppler; do
      valgrind --tool=callgrind --callgrind-out-file="$LOG.ir" --toggle-collect='bench::profiledBlocks*' \
        "$BENCH" --profile="$mode" --blocks="$BLOCKS" > /dev/null 2>&1
      IR=$(sed -n 's/^summary: //p' "$LOG.ir")
      PER=$(awk -v ir="$IR" -v n="$BLOCKS" 'BEGIN { printf "%.1f", ir / (n * 512) }')
      [ -z "$PEER" ] && PEER=$PER
      echo "| $mode | $PER | $(awk -v a="$PER" -v b="$PEER" 'BEGIN { printf "%.2f", a / b }') |"
    done
  } > "$LOG.tables"
  TABLES="$TABLES
$(cat "$LOG.tables")"
  rm -f "$LOG.tables"
fi

CPU="$(lscpu | sed -n 's/^Model name: *//p' | head -1) (family $(lscpu | sed -n 's/^CPU family: *//p' | head -1), model $(lscpu | sed -n 's/^Model: *//p' | head -1))"
GHZ=$(awk '/^cpu MHz/ { printf "%.1f", $4 / 1000; exit }' /proc/cpuinfo)
MEMORY=$(awk '/^MemTotal/ { printf "%.0f", $2 / 1048576 }' /proc/meminfo)
VIRTUAL=$(grep -qw hypervisor /proc/cpuinfo && echo ", a virtual machine" || true)
MACHINE="$CPU at ${GHZ} GHz nominal, $(nproc) logical CPUs, $MEMORY GiB$VIRTUAL, $(uname -sr), $(c++ --version | head -1), $(grep -E '^CMAKE_BUILD_TYPE' "$BUILD/CMakeCache.txt" | cut -d= -f2) build; load average $LOAD at the start"
HEADER="Measured $(date -u '+%Y-%m-%d %H:%M UTC') at commit $(git rev-parse --short HEAD) on: $MACHINE.
One run, $REPETITIONS repetitions of each benchmark interleaved at random, medians."
echo
echo "$HEADER"
echo "$TABLES"

if [ "$DOCS" = 1 ]; then
  DOC=docs/PERFORMANCE.md
  python3 - "$DOC" "$HEADER" "$TABLES" <<'EOF'
import sys
path, header, tables = sys.argv[1:4]
text = open(path).read()
begin, end = "<!-- bench:begin -->", "<!-- bench:end -->"
a, b = text.index(begin) + len(begin), text.index(end)
open(path, "w").write(text[:a] + "\n" + header + "\n\n" + tables.strip() + "\n" + text[b:])
EOF
  echo "(kept in $DOC)"
fi
