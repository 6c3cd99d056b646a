#!/usr/bin/env bash
# The extension's host in a real window on a virtual screen: it edits a photo
# by itself (--accept) and leaves a full-size TIFF and the edit's record
# beside it; an existing result is not replaced without asking; a photo it
# cannot open ends the edit at once (2, with the reason) instead of leaving
# a message nobody answers, and without --accept says why in a message too;
# a success prints nothing; without HOME it keeps its settings under the XDG
# folders or refuses.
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
export DISPLAY=$display XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
sleep 1
convert -size 900x600 gradient:navy-orange -fill white -draw "circle 450,300 450,380" "$work/photo.jpg"

# No HOME: the settings go to the XDG folders named. A success prints
# nothing: the details are in the log.
env -u HOME timeout 120 "$host" "$work/photo.jpg" --accept --preset "Fiery Cinematic" >"$work/out" 2>"$work/log" || { echo "the edit failed"; tail "$work/log"; exit 1; }
[ -f "$XDG_CONFIG_HOME/Tonavex/TonavexExtension.cbor" ] || { echo "the presets were not kept under XDG_CONFIG_HOME"; exit 1; }
[ ! -s "$work/out" ] && [ ! -s "$work/log" ] || { echo "a successful edit printed:"; cat "$work/out" "$work/log"; exit 1; }
grep -q "startContentEditingWithInput" "$XDG_STATE_HOME/Tonavex/Tonavex.log" || { echo "the log does not keep the edit's details"; exit 1; }
size=$(identify -format "%w %h %m" "$work/photo_tonavex.tif")
[ "$size" = "900 600 TIFF" ] || { echo "result is $size"; exit 1; }
grep -q '"formatIdentifier": "com.Marrowick.hdr.tonavexextension"' "$work/photo_tonavex.adjustment.json"
data=$(sed -n 's/.*"data": "\(.*\)".*/\1/p' "$work/photo_tonavex.adjustment.json" | base64 -d | tr -d '\0' | strings)
case "$data" in *"$work/photo.jpg"*) ;; *) echo "the record names: $data"; exit 1 ;; esac

before=$(md5sum < "$work/photo_tonavex.tif")
if timeout 60 "$host" "$work/photo.jpg" --accept 2>/dev/null; then echo "an existing result was replaced"; exit 1; fi
[ "$(md5sum < "$work/photo_tonavex.tif")" = "$before" ]

# Exit 2 with the reason on standard error, and nothing written. The timeout
# only guards against a hang.
expect_refusal() {  # WHAT REASON-PATTERN COMMAND...
  local what=$1 pattern=$2 rc=0
  shift 2
  timeout 60 "$@" 2>"$work/log" || rc=$?
  [ "$rc" = 2 ] || { echo "$what: exit $rc, not 2"; tail -5 "$work/log"; exit 1; }
  grep -q "$pattern" "$work/log" || { echo "$what: no reason given"; tail -5 "$work/log"; exit 1; }
}

bad=$work/bad
mkdir "$bad" "$bad/folder"
: >"$bad/empty.jpg"
head -c 3000 "$work/photo.jpg" >"$bad/truncated.jpg"
echo "this is no picture" >"$bad/notes.jpg"
mkfifo "$bad/pipe.jpg"
listing=$(ls -lR "$bad")
for photo in "$bad/missing.jpg" "$bad/empty.jpg" "$bad/truncated.jpg" "$bad/folder" /dev/zero "$bad/notes.jpg" "$bad/pipe.jpg"; do
  expect_refusal "$photo" "cannot edit $photo" "$host" "$photo" --accept --output "$bad/out.tif"
done
[ "$(ls -lR "$bad")" = "$listing" ] || { echo "something was written for a photo that cannot be opened"; ls -lR "$bad"; exit 1; }

# Without --accept a user may be there: every failure, whatever its stage, is
# also shown in a message, and the program exits 2 once it is dismissed.
expect_dialog() {  # WHAT REASON-PATTERN ARGUMENTS...
  local what=$1 pattern=$2 rc=0 box
  shift 2
  "$host" "$@" 2>"$work/log" &
  local edit=$!
  box=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tonavex$' | head -1) || { echo "$what: no message shown"; kill "$edit"; exit 1; }
  xdotool windowfocus --sync "$box" key Return
  wait "$edit" || rc=$?
  [ "$rc" = 2 ] || { echo "$what: exit $rc, not 2"; tail -5 "$work/log"; exit 1; }
  [ "$(grep -c "^tonavex-edit: .*$pattern" "$work/log")" = 1 ] || { echo "$what: not one line with the reason"; cat "$work/log"; exit 1; }
}
expect_dialog "an unknown option" "unknown option --brighter" "$work/photo.jpg" --brighter
expect_dialog "a damaged photo" "cannot edit $bad/truncated.jpg" "$bad/truncated.jpg" --output "$bad/out.tif"
expect_dialog "an output it may not write" "would be written over the input" "$work/photo.jpg" --adjustment "$work/photo.jpg"

# IN OUT: an existing OUT is refused with --accept and replaced with --overwrite.
echo "an earlier result" >"$work/out.jpg"
expect_refusal "existing OUT" "out.jpg exists" "$host" "$work/photo.jpg" "$work/out.jpg" --accept
[ "$(cat "$work/out.jpg")" = "an earlier result" ]
timeout 120 "$host" "$work/photo.jpg" "$work/out.jpg" --accept --overwrite 2>"$work/log" || { echo "--overwrite failed"; tail "$work/log"; exit 1; }
[ "$(identify -format "%w %h %m" "$work/out.jpg")" = "900 600 JPEG" ]

# Neither HOME nor the XDG folders: refused, nothing written (at the root least of all).
expect_refusal "no HOME" "HOME is not set" env -u HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME "$host" "$work/photo.jpg" --accept --output "$work/nohome.tif"
[ ! -e "$work/nohome.tif" ]

# The written file's type, by its first bytes.
content_type() {
  local head
  head=$(od -An -tx1 -N12 "$1" | tr -d ' \n')
  case "$head" in
    ffd8ff*) echo jpeg ;; 89504e47*) echo png ;; 49492a00* | 4d4d002a*) echo tiff ;; 424d*) echo bmp ;;
    47494638*) echo gif ;; 0000000c6a502020*) echo jp2 ;; 52494646????????57454250) echo webp ;; *) echo "unknown:$head" ;;
  esac
}

# IN OUT: the type follows OUT's name; a name no format has is refused before any work.
for name in out.jpg out.JPEG out.jpe out.png out.tif out.tiff out.bmp out.gif out.jp2 out.webp; do
  want=$(echo "${name##*.}" | tr 'A-Z' 'a-z')
  case "$want" in jpg | jpe) want=jpeg ;; tif) want=tiff ;; esac
  timeout 120 "$host" "$work/photo.jpg" "$work/typed-$name" --accept 2>"$work/log" || { echo "$name: the edit failed"; tail "$work/log"; exit 1; }
  [ "$(content_type "$work/typed-$name")" = "$want" ] || { echo "$name holds $(content_type "$work/typed-$name")"; exit 1; }
done
for name in out.ppm out.heic out; do
  expect_refusal "$name" "formats that can be written" "$host" "$work/photo.jpg" "$work/typed-$name" --accept
  [ ! -e "$work/typed-$name" ] || { echo "$name was written"; exit 1; }
done

# A preset asked for is in the result, even when the window's first resize kept the editor busy.
timeout 120 "$host" "$work/photo.jpg" "$work/bw.png" --accept --preset "Basic B/W" 2>"$work/log" || { echo "the preset run failed"; tail "$work/log"; exit 1; }
[ "$(convert "$work/bw.png" -colorspace HSL -channel G -separate -format '%[fx:mean<0.01]' info:)" = 1 ] || { echo "Basic B/W left colour"; exit 1; }

# The record and the result never land on the photo, nor on each other, however they are named.
ln -s photo.jpg "$work/alias.jpg"
before=$(md5sum <"$work/photo.jpg")
expect_refusal "record over the photo" "would be written over the input" "$host" "$work/photo.jpg" --adjustment "$work/alias.jpg" --accept
expect_refusal "output over the photo" "would be written over the input" "$host" "$work/photo.jpg" "$work/alias.jpg" --accept --overwrite
expect_refusal "record over the output" "two results would be written" "$host" "$work/photo.jpg" --output "$work/same.tif" --adjustment "$work/same.tif" --accept
[ "$(md5sum <"$work/photo.jpg")" = "$before" ] || { echo "the photo changed"; exit 1; }

# In place: the photo's own format by its content; formats that cannot be
# written, names that say another format and files with several pictures are
# refused with the photo untouched.
inplace=$work/inplace
mkdir "$inplace"
for ext in jpg png tif bmp gif webp; do convert "$work/photo.jpg" "$inplace/p.$ext"; done
for photo in "$inplace"/p.*; do
  was=$(content_type "$photo")
  timeout 120 "$host" --in-place "$photo" --accept 2>"$work/log" || { echo "$photo in place failed"; tail "$work/log"; exit 1; }
  [ "$(content_type "$photo")" = "$was" ] || { echo "$photo turned from $was into $(content_type "$photo")"; exit 1; }
done
convert "$work/photo.jpg" "$inplace/p.ppm"
cp "$inplace/p.png" "$inplace/really-png.jpg"
convert "$work/photo.jpg" "$work/photo.jpg" "$inplace/pages.tif"
convert -delay 20 "$work/photo.jpg" -negate "$work/photo.jpg" "$inplace/moving.gif"
cp "$work/photo.jpg" "$inplace/noext"
cp "$inplace/p.tif" "$inplace/shot.dng"
heif-enc -q 80 "$work/photo.jpg" -o "$inplace/phone.heic" >/dev/null
timeout 120 "$host" "$inplace/phone.heic" "$work/from-phone.jpg" --accept 2>"$work/log" || { echo "the HEIC edit failed"; tail "$work/log"; exit 1; }
[ "$(content_type "$work/from-phone.jpg")" = jpeg ] || { echo "the HEIC's result is not a JPEG"; exit 1; }
for photo in "$inplace/p.ppm" "$inplace/really-png.jpg" "$inplace/pages.tif" "$inplace/moving.gif" "$inplace/noext" \
  "$inplace/shot.dng" "$inplace/phone.heic"; do
  before=$(md5sum <"$photo")
  expect_refusal "$photo" "cannot edit $photo" "$host" --in-place "$photo" --accept
  [ "$(md5sum <"$photo")" = "$before" ] || { echo "$photo was changed"; exit 1; }
done

# A name of 255 bytes: the result beside it gets a shortened name, said so.
long=$(printf 'ab'; for _ in $(seq 83); do printf '写'; done)
cp "$work/photo.jpg" "$work/$long.jpg"
timeout 120 "$host" "$work/$long.jpg" --accept --verbose 2>"$work/log" || { echo "the long name failed"; tail "$work/log"; exit 1; }
grep -q "shortened to fit" "$work/log" || { echo "the shortening was not said with --verbose"; exit 1; }
ls "$work" | grep -q '_tonavex\.tif$'

# Interrupted at each named moment: the exit code tells the signal, the earlier
# result stays and no temporary is left.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
echo "earlier" >"$work/kept.png"
for stage in engine temporary-created mid-write before-rename; do
  for signal in INT:130 TERM:143; do
    rc=0
    TONAVEX_TEST_INTERRUPT=$stage:${signal%:*} timeout 120 "$host" "$work/photo.jpg" "$work/kept.png" --accept --overwrite 2>/dev/null || rc=$?
    [ "$rc" = "${signal#*:}" ] || { echo "$stage $signal: exit $rc"; exit 1; }
    [ "$(cat "$work/kept.png")" = "earlier" ] || { echo "$stage $signal: the earlier result changed"; exit 1; }
    [ -z "$(ls -A "$TMPDIR")" ] || { echo "$stage $signal: left $(ls -A "$TMPDIR")"; exit 1; }
  done
done
unset TMPDIR
echo "tonavex-edit: full-size TIFF and record written; existing result kept; bad photos, existing OUT and no HOME refused; types follow names and contents; long names fit; interruptions clean up"
