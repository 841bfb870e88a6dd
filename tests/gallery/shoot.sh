#!/usr/bin/env bash
# Screenshots of every gallery page in English and Chinese, under Xvfb at 1300 x 740.
#   tests/gallery/shoot.sh [OUT_DIR]      (default: build/gallery-shots)
# BUILD names the build folder (default: build); SIZE=WxH another window size (the kit scales to it).
# Writes OUT_DIR/en/<page>.png and OUT_DIR/zh/<page>.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
OUT=${1:-$BUILD/gallery-shots}
BIN="$BUILD/bin/vx_gallery"
SIZE=${SIZE:-1300x740}
if [ ! -x "$BIN" ]; then
  cmake --build "$BUILD" --target vx_gallery
fi
for lang in en zh; do
  rm -rf "${OUT:?}/$lang"
  xvfb-run -a -s "-screen 0 ${SIZE}x24" "$BIN" --lang "$lang" --size "$SIZE" --shot "$OUT/$lang"
done
echo "screenshots in $OUT/en and $OUT/zh"
