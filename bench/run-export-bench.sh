#!/usr/bin/env bash
# Times a full-size export on a 6000 x 4000 JPEG through tonavex-cli (the
# editor's export takes the same path: bench/run-editor-bench.sh compares the
# two) next to its floors and, when installed, a peer tone mapper:
#   bench/run-export-bench.sh [PHOTO_DIR]
# Rows: default settings (HDR on, ACE off); HDR and ACE on; the HDR step's
# floor (decode, CLAHE, PNG hand-off: `tonavex-cli hdr`); the JPEG decode +
# encode floor (djpeg | cjpeg); luminance-hdr-cli with the fattal operator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps"
"$root/scripts/build" tonavex-cli editor_bench
dir=${1:-$(bash "$root/../shared/tools/photos.sh" 2>/dev/null | tail -n 1)}
photo=$(ls "$dir"/*2560x1600.jpg | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
"$root/build/release/bench/editor_bench" --make-camera "$photo" "$work/camera.jpg"
cli="$root/build/release/src/cli/tonavex-cli"
echo '{"applyContrastCorrection": true}' > "$work/ace.json"
measure() {
  local name=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
  read -r seconds kb < "$work/time"
  printf '| %s | %s s | %d MB |\n' "$name" "$seconds" $((kb / 1024))
}
echo "| export | time | peak memory |"
echo "|---|---|---|"
measure "default settings" "$cli" enhance "$work/camera.jpg" -o "$work/a.jpg"
measure "HDR and ACE" "$cli" enhance "$work/camera.jpg" -o "$work/b.jpg" --settings "$work/ace.json"
measure "floor: HDR step (CLAHE, PNG hand-off)" "$cli" hdr "$work/camera.jpg" -o "$work/c.png"
measure "floor: JPEG decode + encode" sh -c "djpeg '$work/camera.jpg' | cjpeg -quality 90 > '$work/d.jpg'"
if command -v luminance-hdr-cli >/dev/null; then
  measure "peer: luminance-hdr-cli --tmo fattal" luminance-hdr-cli "$work/camera.jpg" --tmo fattal -o "$work/e.jpg"
fi
