#!/usr/bin/env bash
# Builds the fuzzers of KELVOR's readers of outside data (clang's libFuzzer,
# AddressSanitizer and UBSan) in their own build folder and runs each one,
# starting from its seed corpus in tests/fuzz/corpus/<fuzzer>.
#
#   scripts/fuzz.sh                      a short bounded run of each (what CI runs)
#   scripts/fuzz.sh --seconds N          N seconds each
#   scripts/fuzz.sh --runs N             N executions each (e.g. 10000000)
#   scripts/fuzz.sh [...] NAME...        only these fuzzers (fuzz_preset_file ...)
#
# Long runs are best started with nice (nice -n 10 scripts/fuzz.sh --runs
# 10000000) so that the machine stays usable. Inputs that reach new code are
# kept in <build>/corpus/<fuzzer> (the repository's seeds stay as they are);
# a crash, a sanitizer report or a failed check is written to
# <build>/findings/<fuzzer>/ and makes the script fail. At the end it prints
# the executions and findings of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

BUILD=${KELVOR_FUZZ_BUILD_DIR:-build-fuzz}
limit=(-max_total_time=30)
names=()
while (($#)); do
  case "$1" in
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) names+=("$1"); shift ;;
  esac
done
all=(fuzz_preset_file fuzz_state_chunk fuzz_adapter_state fuzz_settings_file fuzz_star_list fuzz_midi_file fuzz_ecs_file)
((${#names[@]})) || names=("${all[@]}")

kelvor_cmake_launcher
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKELVOR_FUZZ=ON -DKELVOR_BUILD_TESTS=OFF -DKELVOR_BUILD_ADAPTER=OFF "${KELVOR_LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target "${names[@]}"

# A fuzzer's settings and library go to a folder of its own, never the user's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch KELVOR_CONFIG_DIR=$scratch/config KELVOR_DATA_DIR=$scratch/data KELVOR_DIALOGS=headless
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
summary=""
for name in "${names[@]}"; do
  fuzzer=${name#fuzz_}
  corpus=$BUILD/corpus/$fuzzer findings=$BUILD/findings/$fuzzer log=$BUILD/$name.log
  mkdir -p "$corpus" "$findings"
  touch "$scratch/start"
  echo "== $name (${limit[*]})"
  # One input takes milliseconds; the timeout (wall-clock time) only has to
  # tell a hang from a busy or niced machine's pauses.
  if "$BUILD/tests/fuzz/$name" "${limit[@]}" -max_len=16384 -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/" "$corpus" "tests/fuzz/corpus/$fuzzer" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
    grep -E "ERROR|SUMMARY|check failed|Test unit written" "$log" | head -20 || true
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # Slow units are inputs that took longest so far (on a busy machine, any);
  # they are kept but are no findings.
  found=$(find "$findings" -type f -newer "$scratch/start" ! -name 'slow-unit-*' | wc -l)
  summary+=$(printf '%-20s %12s executions  %3d findings  %s' "$name" "${runs:-?}" "$found" "$result")$'\n'
done
echo
printf '%s' "$summary"
exit $status
