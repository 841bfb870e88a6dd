#!/usr/bin/env bash
# qx720 started offscreen in a scratch home and a scratch working folder: from 3 s on the native log
# in the app's own log folder has the device scan in it, and nothing was written where it started.
#   run_offscreen.sh <qx720>
set -euo pipefail
RUNNER=$1
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/home" "$SCRATCH/start"
cd "$SCRATCH/start"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$SCRATCH/home" QT_QPA_PLATFORM=offscreen \
  "$RUNNER" >"$SCRATCH/out.txt" 2>&1 &
PID=$!
LOGDIR="$SCRATCH/home/.local/share/Velmora/QX-720 Editor/logs"
LOG="$LOGDIR/C:/Users/logfile.txt"
# The scan starts a second after the window; 3 s is plenty on a quiet machine, and a loaded one
# (or a sanitizer build) gets up to 30 s more before the log counts as missing its scan.
sleep 3
for _ in $(seq 60); do
  if ! kill -0 "$PID" 2>/dev/null; then
    echo "qx720 ended early:"; cat "$SCRATCH/out.txt"; exit 1
  fi
  grep -qs "scanInDevice-----" "$LOG" && break
  sleep 0.5
done
kill "$PID"; wait "$PID" 2>/dev/null || true
[ -f "$LOG" ] || { echo "no native log at $LOG"; find "$SCRATCH" | head -40; exit 1; }
grep -q "scanInDevice-----" "$LOG" || { echo "the log has no scan:"; cat "$LOG"; exit 1; }
MODE=$(stat -c %a "$LOGDIR")
[ "$MODE" = 700 ] || { echo "the log folder is $MODE, not 700"; exit 1; }
MODE=$(stat -c %a "$SCRATCH/home/.local/share/Velmora/QX-720 Editor")
[ "$MODE" = 700 ] || { echo "the app's data folder is $MODE, not 700"; exit 1; }
if [ -n "$(ls -A "$SCRATCH/start")" ]; then
  echo "qx720 wrote into the folder it was started in:"; ls -la "$SCRATCH/start"; exit 1
fi
echo "native log in the app's log folder, nothing in the starting folder"
