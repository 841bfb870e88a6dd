#!/usr/bin/env bash
# Configure, build and run the tests.
#   scripts/test.sh             all suites (labels native, app, ui, e2e, dsp, fuzz replay)
#   scripts/test.sh --sanitize  every suite again under ASan + UBSan + LeakSanitizer (build-asan/)
#   scripts/test.sh --fuzz      libFuzzer targets for a bounded time each (clang, build-fuzz/)
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)

case "${1:-}" in
  --sanitize)
    cmake -S . -B build-asan "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVX_SANITIZE="address;undefined" -DVX_BUILD_BENCH=OFF
    cmake --build build-asan -j "$JOBS"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$JOBS"
    ;;
  --fuzz)
    CC=clang CXX=clang++ cmake -S . -B build-fuzz "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVX_FUZZ=ON -DVX_BUILD_BENCH=OFF -DVX_FUZZ_SECONDS="${VX_FUZZ_SECONDS:-20}"
    cmake --build build-fuzz -j "$JOBS"
    ctest --test-dir build-fuzz --output-on-failure -L fuzz
    ;;
  "")
    cmake -S . -B build "${GEN[@]}" && cmake --build build -j "$JOBS" && ctest --test-dir build --output-on-failure -j "$JOBS"
    ;;
  *) echo "usage: $0 [--sanitize|--fuzz]" >&2; exit 2 ;;
esac
