#!/usr/bin/env bash
# The sanitizer job, each part in a build folder of its own:
#   - the core's tests under AddressSanitizer and UBSan (build-asan; any
#     report fails the test that made it);
#   - the stress test (an audio, a host and a user-interface thread at once)
#     under ThreadSanitizer (build-tsan), for KELVOR_STRESS_SECONDS (default 20).
# scripts/test.sh runs it after the ordinary tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kelvor_cmake_launcher

repo=$PWD
ASAN=${KELVOR_ASAN_BUILD_DIR:-build-asan}
TSAN=${KELVOR_TSAN_BUILD_DIR:-build-tsan}
jobs=$(nproc)
# The core's tests (the toolkit's X11 tests and the JUCE adapter, which has
# its own sanitizer-built unit tests, are left to the ordinary run, and so are
# the benchmarks, whose figures mean nothing under the sanitizers).
core_tests=(system_tests settings_tests midi_tests engine_tests dsp_tests audio_tests audio_allocation_tests presets_tests
            library_engine_tests library_install_tests factory_library_tests host_tests render_tests
            editor_tests crash_safety_tests stress_tests)

cmake -S . -B "$ASAN" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOR_BUILD_TESTS=ON -DKELVOR_BUILD_ADAPTER=OFF \
  -DKELVOR_SANITIZE=ON "${KELVOR_LAUNCHER[@]}" >/dev/null
# The generators that run during the build (skin, factory library) are built
# with the sanitizers too; what the libraries they use keep until exit
# (fontconfig's caches) is not ours to check.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$ASAN" -j"$jobs" --target "${core_tests[@]}"
(cd "$ASAN" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   LSAN_OPTIONS=suppressions=$repo/tests/lsan.supp \
   xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j2 -E "_NOT_BUILT|valgrind|benchmarks_")

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake -S . -B "$TSAN" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOR_BUILD_TESTS=ON -DKELVOR_BUILD_ADAPTER=OFF \
  -DKELVOR_SANITIZE_THREAD=ON "${KELVOR_LAUNCHER[@]}" >/dev/null
cmake --build "$TSAN" -j"$jobs" --target stress_tests
KELVOR_STRESS_SECONDS=${KELVOR_STRESS_SECONDS:-20} "$TSAN/tests/stress/stress_tests"
