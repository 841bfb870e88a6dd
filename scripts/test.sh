#!/usr/bin/env bash
# Configure, build and run the tests.
#   scripts/test.sh             all suites (labels native, app, ui, e2e, dsp, fuzz replay)
#   scripts/test.sh --sanitize  every suite again under ASan + UBSan + LeakSanitizer (clang, build-asan/)
#   scripts/test.sh --fuzz      libFuzzer targets for a bounded time each (the same build-asan/)
# Each stage prints its wall time (scripts/stages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stages.sh
. scripts/compilers.sh
JOBS=$(nproc)
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
# The sanitizer build is clang's, with the fuzzers' coverage instrumentation: the test programs
# run under ASan, UBSan and LeakSanitizer there, and the libFuzzer targets are built beside them
# from the same objects, so nothing is compiled twice (clang also builds this project's sanitized
# code in about 60% of GCC's time).
sanitizer_build() {
  CC=clang CXX=clang++ cmake -S . -B build-asan "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVX_FUZZ=ON -DVX_BUILD_BENCH=OFF -DVX_FUZZ_SECONDS="${VX_FUZZ_SECONDS:-20}"
  cmake --build build-asan -j "$JOBS" "$@"
}

case "${1:-}" in
  --sanitize)
    vx_stage "sanitizer build"
    sanitizer_build
    vx_stage "sanitizer tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE '^fuzz$'
    ;;
  --fuzz)
    # After --sanitize the fuzz targets are built already; alone, only they and what they link are.
    vx_stage "fuzz build"
    sanitizer_build --target vx_fuzzers
    # Each target fuzzes for its own bounded time on a core of its own; they run side by side.
    vx_stage "fuzzing"
    ctest --test-dir build-asan --output-on-failure -L '^fuzz$' -j "$JOBS"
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
