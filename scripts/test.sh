#!/usr/bin/env bash
# Configure, build and run the tests.
#   scripts/test.sh             all suites (labels native, app, ui, e2e, dsp, fuzz replay)
#   scripts/test.sh --sanitize  every suite again under ASan + UBSan + LeakSanitizer (build-asan/)
#   scripts/test.sh --fuzz      libFuzzer targets for a bounded time each (clang, build-fuzz/)
# Each stage prints its wall time (scripts/stages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stages.sh
JOBS=$(nproc)
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
# The sanitizer and fuzzing builds keep line tables only: every frame of their reports still has
# its file and line, and full debug info would cost a third of their compile time.
LINES_ONLY=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

case "${1:-}" in
  --sanitize)
    vx_stage "sanitizer build"
    cmake -S . -B build-asan "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LINES_ONLY[@]}" \
      -DVX_SANITIZE="address;undefined" -DVX_BUILD_BENCH=OFF
    cmake --build build-asan -j "$JOBS"
    vx_stage "sanitizer tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$JOBS"
    ;;
  --fuzz)
    # Only the fuzz targets and what they link: the test programs are the ordinary build's.
    vx_stage "fuzz build"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LINES_ONLY[@]}" \
      -DVX_FUZZ=ON -DVX_BUILD_BENCH=OFF -DVX_FUZZ_SECONDS="${VX_FUZZ_SECONDS:-20}"
    cmake --build build-fuzz -j "$JOBS" --target vx_fuzzers
    # Each target fuzzes for its own bounded time on a core of its own; they run side by side.
    vx_stage "fuzzing"
    ctest --test-dir build-fuzz --output-on-failure -L fuzz -j "$JOBS"
    ;;
  "")
    vx_stage "build"
    cmake -S . -B build "${GEN[@]}" && cmake --build build -j "$JOBS"
    vx_stage "tests"
    ctest --test-dir build --output-on-failure -j "$JOBS"
    ;;
  *) echo "usage: $0 [--sanitize|--fuzz]" >&2; exit 2 ;;
esac
vx_stage_end
