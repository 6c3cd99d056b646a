#!/usr/bin/env bash
# Builds the release tree and measures the adjustment chain on a real
# photograph (at 1500 x 1000 and at 6000 x 4000) against one plain pass:
#   bench/run-chain-bench.sh [PHOTO]
# PHOTO defaults to the first 2560 x 1600 photograph of ../shared/tools/photos.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps"
"$root/scripts/build" chain_bench
photo=${1:-}
if [ -z "$photo" ]; then
  dir=$(bash "$root/../shared/tools/photos.sh" 2>/dev/null | tail -n 1)
  photo=$(ls "$dir"/*2560x1600.jpg | head -n 1)
fi
"$root/build/release/bench/chain_bench" --runs 5 "$photo"
