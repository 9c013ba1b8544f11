#!/usr/bin/env bash
# Makes docs/screenshot.png with the game's own --screenshot option: level 5 played by the
# built-in player, caught while the excavator works at the sand pile. Runs under Xvfb, so
# it needs no display. Build first (scripts/build.sh) or set EXCAVATOR to the binary.
# Arguments: [level] [seconds into the level] [output file]
set -euo pipefail
cd "$(dirname "$0")/.."
level=${1:-5}
seconds=${2:-4.5}
out=${3:-docs/screenshot.png}
bin=${EXCAVATOR:-./build/excavator}
[ -x "$bin" ] || bash scripts/build.sh
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$(dirname "$out")"
LP_NUM_THREADS=${LP_NUM_THREADS:-2} xvfb-run -a -s '-screen 0 1280x720x24' \
  "$bin" --autoplay "$level" --seconds "$seconds" --screenshot "$out" --data-dir "$data" >/dev/null
echo "wrote $out"
