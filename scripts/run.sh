#!/usr/bin/env bash
# Install what is needed, build, and start the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/compilers.sh
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S . -B build "${GEN[@]}"
cmake --build build -j "$(nproc)" --target qx720
echo "Built build/bin/qx720; starting it."
exec ./build/bin/qx720 "$@"
