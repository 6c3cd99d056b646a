#!/usr/bin/env bash
# Builds tonavex-cli and times a batch: ten photographs enhanced with one
# preset, one at a time (-j 1) and two at a time (-j 2), and checks that both
# runs wrote the same bytes:
#   bench/run-batch-bench.sh [PHOTO_DIR] [PRESET]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps"
"$root/scripts/build" tonavex-cli
dir=${1:-$(bash "$root/../shared/tools/photos.sh" 2>/dev/null | tail -n 1)}
preset=${2:-Fiery Cinematic}
cli="$root/build/release/src/cli/tonavex-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shopt -s nullglob
photos=("$dir"/*2560x1600.jpg)
[ ${#photos[@]} -gt 0 ] || { echo "no photographs in $dir" >&2; exit 1; }
# Exactly ten camera-sized inputs, the 2560 x 1600 photographs repeated under new names.
mkdir -p "$work/in"
for i in $(seq 0 9); do
  src=${photos[$((i % ${#photos[@]}))]}
  cp "$src" "$work/in/$i-$(basename "$src")"
done
export XDG_CONFIG_HOME="$work/config"
run() {
  local jobs=$1 start end
  start=$(date +%s.%N)
  "$cli" enhance "$work"/in/* --out-dir "$work/j$jobs" --preset "$preset" -j "$jobs" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
one=$(run 1)
two=$(run 2)
same=yes
for f in "$work"/j1/*; do cmp -s "$f" "$work/j2/$(basename "$f")" || same=no; done
printf 'preset: %s\n-j 1: %.2f s\n-j 2: %.2f s\nratio: %.2f\nidentical outputs: %s\n' \
  "$preset" "$one" "$two" "$(echo "$two / $one" | bc -l)" "$same"
