#!/usr/bin/env bash
# A decompression bomb: a 50 KB PNG whose header claims 65535 x 65535 pixels
# and whose data inflates to 50 MB, and a tiny JPEG whose header claims
# 20000 x 20000. Prints how long tonavex-cli takes to refuse each and its peak
# memory (both commands read photos the same way).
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
convert -size 8x8 xc:grey "$work/small.jpg"
python3 - "$work/small.jpg" "$work/huge.jpg" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
frame = data.find(b"\xff\xc0")
data[frame + 5:frame + 9] = (20000).to_bytes(2, "big") * 2  # height, width
open(sys.argv[2], "wb").write(data)
PY
echo "bomb: $(stat -c %s "$work/bomb.png") bytes, huge: $(stat -c %s "$work/huge.jpg") bytes"
for command in "hdr $work/bomb.png -o $work/out.png" "enhance $work/bomb.png -o $work/out.png" \
               "hdr $work/huge.jpg -o $work/out.png" "hdr $work/huge.jpg -o $work/out.png --ace"; do
  { /usr/bin/time -f "%e s, %M KB peak" "$cli" $command 2>&1 || true; } | sed "s|$work/||g; s|^|${command%% *}: |"
done
