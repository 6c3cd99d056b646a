#!/usr/bin/env bash
# A decompression bomb: a 50 KB PNG whose header claims 65535 x 65535 pixels
# and whose data inflates to 50 MB. Prints how long tonavex-cli takes to refuse
# it and its peak memory (both commands read it the editor's way or the
# engine's way).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build" tonavex-cli >/dev/null
cli="$root/build/release/src/cli/tonavex-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/bomb.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
pixels = zlib.compress(b"\0" * (50 * 1024 * 1024), 9)
header = struct.pack(">IIBBBBB", 65535, 65535, 8, 6, 0, 0, 0)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b""))
PY
echo "bomb: $(stat -c %s "$work/bomb.png") bytes"
for command in "hdr $work/bomb.png -o $work/out.png" "enhance $work/bomb.png -o $work/out.png"; do
  { /usr/bin/time -f "%e s, %M KB peak" "$cli" $command 2>&1 || true; } | sed "s|$work/||g; s|^|${command%% *}: |"
done
