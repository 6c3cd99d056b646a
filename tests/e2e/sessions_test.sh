#!/usr/bin/env bash
# One program per session: two sessions of one user (two displays, two
# runtime folders) each run their own program; a second start in a session
# hands its photo to that session's program only, and a start that meets a
# busy program leaves that program its socket.
#   sessions_test.sh TONAVEX
set -euo pipefail
app=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null; kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
log=$work/state/Tonavex/Tonavex.log
# Each screen takes a display number nobody uses (tests run side by side) and
# writes it once it is ready.
displays=()
for s in 0 1; do
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display$s" >/dev/null 2>&1 &
  pids+=($!)
  mkdir -p "$work/runtime$s" && chmod 700 "$work/runtime$s"
  for _ in $(seq 1 300); do [ -s "$work/display$s" ] && break; sleep 0.2; done
  [ -s "$work/display$s" ] || { echo "no virtual screen"; exit 1; }
  displays+=(":$(head -1 "$work/display$s")")
done
for n in 1 2 3 4; do convert -size 600x400 "gradient:navy-rgb($((n * 50)),120,40)" "$work/photo$n.jpg"; done

# Becomes the command in session $1 (0 or 1): run it in a subshell or in the
# background, where $! is then the program's own process.
in_session() { local s=$1; shift; DISPLAY=${displays[$s]} XDG_RUNTIME_DIR=$work/runtime$s exec "$@"; }
# How many previews program $1 has finished.
previews() { local n; n=$(grep -c "Tonavex\[$1:.*Enhancing Done" "$log" 2>/dev/null) || true; echo "${n:-0}"; }
await_previews() {
  for _ in $(seq 1 240); do [ "$(previews "$1")" -ge "$2" ] && return 0; sleep 0.5; done
  echo "program $1 finished no preview number $2"; tail -20 "$log"; exit 1
}

in_session 0 "$app" "$work/photo1.jpg" >/dev/null 2>&1 & first=$!; pids+=($first)
await_previews "$first" 1
in_session 1 "$app" "$work/photo2.jpg" >/dev/null 2>&1 & second=$!; pids+=($second)
await_previews "$second" 1
kill -0 "$first" && kill -0 "$second" || { echo "two sessions do not run two programs"; exit 1; }
echo "two sessions, two programs"

# The open photo was not changed: a handed photo replaces it without asking.
before_first=$(previews "$first") before_second=$(previews "$second")
(in_session 0 timeout 60 "$app" "$work/photo3.jpg") || { echo "the second start in session 0 failed ($?)"; exit 1; }
await_previews "$first" $((before_first + 1))
[ "$(previews "$second")" -eq "$before_second" ] || { echo "session 1's program took session 0's photo"; exit 1; }
echo "handed to this session's program only"

socket=$(ls "$work"/runtime0/tonavex-*.socket)
kill -STOP "$first"
(in_session 0 timeout 60 "$app" "$work/photo4.jpg") || echo "a start beside a busy program said: $?"
[ -S "$socket" ] || { echo "a start beside a busy program removed its socket"; exit 1; }
kill -CONT "$first"
await_previews "$first" $((before_first + 2))
[ "$(grep -o 'Tonavex\[[0-9]*:' "$log" | sort -u | wc -l)" -eq 2 ] || { echo "a third program started"; exit 1; }
echo "a busy program keeps its socket and gets the photo when it can"
