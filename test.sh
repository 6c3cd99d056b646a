#!/usr/bin/env bash
# Builds Tonavex and runs every test:
#   ./test.sh          the suite (a few minutes)
#   ./test.sh --full   the suite, then the same suite under the address and
#                      undefined-behaviour sanitizers, every fuzz target for 60 s,
#                      valgrind's memcheck of the command line, and the Debian
#                      package made and its programs run unpacked
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
full=${1:-}
"$root/scripts/install-deps" $full
"$root/scripts/build"
ctest --test-dir "$root/build/release" --output-on-failure -j "$(nproc)"
[ "$full" = "--full" ] || exit 0
"$root/scripts/sanitize"
"$root/fuzz/run.sh" 60
"$root/scripts/memcheck"
"$root/scripts/package-check"
