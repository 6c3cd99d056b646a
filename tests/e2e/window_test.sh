#!/usr/bin/env bash
# The program in a real window on a virtual screen: it opens a photo given on
# the command line, shows an enhanced preview (the log says so), and the
# screen shows a picture rather than a blank window; Quit then ends it cleanly.
#   window_test.sh TONAVEX
set -euo pipefail
app=$1
work=$(mktemp -d)
display=":$((200 + RANDOM % 600))"
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
sleep 1
convert -size 900x600 gradient:navy-orange -fill white -draw "circle 450,300 450,380" "$work/photo.jpg"
"$app" "$work/photo.jpg" >/dev/null 2>&1 &
pid=$!
log=$work/state/Tonavex/Tonavex.log
for _ in $(seq 1 120); do
  grep -q "Enhancing Done !!" "$log" 2>/dev/null && break
  sleep 0.5
done
grep -q "Enhancing Done !!" "$log" || { echo "no preview in the log"; cat "$log" 2>/dev/null | tail -20; exit 1; }
sleep 1
import -display "$display" -window root "$work/screen.png"
spread=$(identify -format "%[fx:standard_deviation]" "$work/screen.png")
echo "screen standard deviation: $spread"
awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' || { echo "the screen looks blank"; exit 1; }

# Quit from the keyboard: nothing was changed, so nothing asks to be saved.
xdotool mousemove 800 185 click 1
sleep 0.5
xdotool key ctrl+q
for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
if kill -0 "$pid" 2>/dev/null; then echo "still running after Quit"; exit 1; fi
wait "$pid" || { echo "exited with status $?"; exit 1; }
pid=
grep -q "closing Window Class" "$log" || { echo "no closing line in the log"; exit 1; }
echo "quit cleanly"
