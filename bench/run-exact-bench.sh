#!/usr/bin/env bash
# Builds the preview benchmark and drives the editor without a screen on a
# 6000 x 4000 JPEG and a 6000 x 4000 DNG made from the first 2560 x 1600 photograph:
#   bench/run-exact-bench.sh [PHOTO_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps"
"$root/scripts/build" exact_preview_bench editor_bench raw_bench
dir=${1:-$(bash "$root/../shared/tools/photos.sh" 2>/dev/null | tail -n 1)}
photo=$(ls "$dir"/*2560x1600.jpg | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/build/release/bench/editor_bench" --make-camera "$photo" "$work/camera.jpg"
"$root/build/release/bench/raw_bench" --make-raw "$photo" "$work/camera.dng"
for camera in "$work/camera.jpg" "$work/camera.dng"; do
  XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen "$root/build/release/bench/exact_preview_bench" "$camera"
done
