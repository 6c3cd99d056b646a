#!/usr/bin/env bash
# Builds the release tree and measures the image file service on real
# photographs against djpeg | cjpeg and OpenCV:
#   bench/run-imaging-bench.sh [PHOTO_DIR]
# The 2560 x 1600 photographs of ../shared/tools/photos.sh are used, and the
# first is also upscaled to a 6000 x 4000 JPEG (a 24 MP camera file).
# With BEFORE=<an imaging_bench built from an earlier commit>, the read path
# alone is then measured by both, one after the other, for a side-by-side
# comparison of their ratios to OpenCV.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps"
"$root/scripts/build" imaging_bench
dir=${1:-$(bash "$root/../shared/tools/photos.sh" 2>/dev/null | tail -n 1)}
shopt -s nullglob
photos=("$dir"/*2560x1600.jpg)
[ ${#photos[@]} -gt 0 ] || { echo "no 2560x1600 photographs in $dir" >&2; exit 1; }
"$root/build/release/bench/imaging_bench" --runs 5 --camera 6000x4000 "${photos[@]}"
if [ -n "${BEFORE:-}" ]; then
  echo; echo "read path, before ($BEFORE):"
  "$BEFORE" --runs 9 --reads "${photos[0]}"
  echo; echo "read path, now:"
  "$root/build/release/bench/imaging_bench" --runs 9 --reads "${photos[0]}"
fi
