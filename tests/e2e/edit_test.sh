#!/usr/bin/env bash
# The extension's host in a real window on a virtual screen: it edits a photo
# by itself (--accept) and leaves a full-size TIFF and the edit's record
# beside it; an existing result is not replaced without asking.
#   edit_test.sh TONAVEX-EDIT
set -euo pipefail
host=$1
work=$(mktemp -d)
display=":$((200 + RANDOM % 600))"
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
sleep 1
convert -size 900x600 gradient:navy-orange -fill white -draw "circle 450,300 450,380" "$work/photo.jpg"

timeout 120 "$host" "$work/photo.jpg" --accept --preset "Fiery Cinematic" 2>"$work/log" || { echo "the edit failed"; tail "$work/log"; exit 1; }
size=$(identify -format "%w %h %m" "$work/photo_tonavex.tif")
[ "$size" = "900 600 TIFF" ] || { echo "result is $size"; exit 1; }
grep -q '"formatIdentifier": "com.Marrowick.hdr.tonavexextension"' "$work/photo_tonavex.adjustment.json"
data=$(sed -n 's/.*"data": "\(.*\)".*/\1/p' "$work/photo_tonavex.adjustment.json" | base64 -d | tr -d '\0' | strings)
case "$data" in *"$work/photo.jpg"*) ;; *) echo "the record names: $data"; exit 1 ;; esac

before=$(md5sum < "$work/photo_tonavex.tif")
if timeout 60 "$host" "$work/photo.jpg" --accept 2>/dev/null; then echo "an existing result was replaced"; exit 1; fi
[ "$(md5sum < "$work/photo_tonavex.tif")" = "$before" ]
echo "tonavex-edit: full-size TIFF and record written; existing result kept"
