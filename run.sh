#!/usr/bin/env bash
# Builds Tonavex and starts the editor, opening PHOTO if one is given:
#   ./run.sh [PHOTO]
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps"
"$root/scripts/build" tonavex
exec "$root/build/release/src/app/tonavex" "$@"
