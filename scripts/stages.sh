# Sourced by the scripts: the wall time of each stage, so a slow one is seen at once.
#   vx_stage <name>   ends the running stage (if any) and starts <name>
#   vx_stage_end      ends the running stage
# Each ended stage prints its time and, when VX_STAGE_LOG names a file, adds a line to it.

VX_STAGE_NAME=
VX_STAGE_START=0

vx_stage_end() {
  local status=${1:-0}
  if [ -z "$VX_STAGE_NAME" ]; then
    return 0
  fi
  local t=$((SECONDS - VX_STAGE_START))
  local what=$VX_STAGE_NAME
  if [ "$status" -ne 0 ]; then
    what="$what (failed)"
  fi
  printf '=== %s: %dm%02ds\n' "$what" $((t / 60)) $((t % 60))
  if [ -n "${VX_STAGE_LOG:-}" ]; then
    printf '%s\t%s\n' "$what" "$t" >>"$VX_STAGE_LOG"
  fi
  VX_STAGE_NAME=
}

vx_stage() {
  vx_stage_end
  VX_STAGE_NAME=$1
  VX_STAGE_START=$SECONDS
  printf '=== %s\n' "$1"
}

# A stage cut short by a failing command is still reported.
trap 'vx_stage_end $?' EXIT
