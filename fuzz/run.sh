#!/usr/bin/env bash
# Builds the fuzz targets with clang-14 (libFuzzer, address and undefined-
# behaviour sanitizers), replays every committed reproducer, then fuzzes each
# target for SECONDS (default 60) from a seed corpus and prints a summary.
#   fuzz/run.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build/fuzz"
work="$build/runs"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTONAVEX_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build"
"$root/fuzz/make-corpus.sh" "$build"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1
export QT_LOGGING_RULES="*=false"
targets=(fuzz_image_intake fuzz_metadata fuzz_preset_archive fuzz_settings_file fuzz_adjustment_record fuzz_feedback_escape
  fuzz_temporary_names fuzz_heif_intake fuzz_raw_intake)
declare -A options=(
  [fuzz_image_intake]="-dict=$root/fuzz/image.dict -malloc_limit_mb=1400 -rss_limit_mb=3000 -max_len=65536"
  [fuzz_metadata]="-dict=$root/fuzz/image.dict -malloc_limit_mb=1400 -rss_limit_mb=3000 -max_len=65536"
  [fuzz_preset_archive]="-malloc_limit_mb=64 -max_len=65536"
  [fuzz_settings_file]="-malloc_limit_mb=64 -max_len=65536"
  [fuzz_adjustment_record]="-malloc_limit_mb=64"
  [fuzz_feedback_escape]="-dict=$root/fuzz/xml.dict -malloc_limit_mb=64"
  [fuzz_temporary_names]="-malloc_limit_mb=64"
  [fuzz_heif_intake]="-dict=$root/fuzz/image.dict -malloc_limit_mb=1400 -rss_limit_mb=3000 -max_len=65536"
  [fuzz_raw_intake]="-dict=$root/fuzz/image.dict -malloc_limit_mb=1400 -rss_limit_mb=3000 -max_len=65536"
)

rm -rf "$work" && mkdir -p "$work"
for t in "${targets[@]}"; do
  reproducers=("$root/fuzz/crashes/$t"/*)
  if [ -e "${reproducers[0]}" ]; then
    echo "replaying ${#reproducers[@]} reproducer(s) for $t"
    "$build/fuzz/$t" ${options[$t]} "${reproducers[@]}" >"$work/$t.replay.log" 2>&1 || {
      echo "a committed reproducer fails again: $t"; tail -30 "$work/$t.replay.log"; exit 1; }
  fi
done

# LibRaw is not built with the sanitizers: a crash whose first frame of ours
# or its is inside LibRaw is LibRaw's own. Its input is kept and listed, the
# target fuzzes on for the time left, and the run does not fail for it.
# A jump to address zero leaves no stack; LibRaw's parser did that on a DNG
# whose colour filter pattern lay past its end, or was 36 long with no repeat (now refused before the call,
# replayed from fuzz/crashes/fuzz_raw_intake), and the raw intake's own code
# calls through no pointer that could be null.
inside_libraw() {
  grep -E '^ *#[0-9]+ ' "$1" | grep -v -E 'compiler-rt|asan_|sanitizer_common|interceptor' | head -1 |
    grep -q -E 'libraw_r\.so|#0 0x0 +\(<unknown module>\)'
}

fuzz() {
  local t=$1 left=$2
  (cd "$work" && "$build/fuzz/$t" ${options[$t]} -max_total_time="$left" -print_final_stats=1 \
      -artifact_prefix="$work/$t.artifacts/" "$work/$t.corpus" >"$work/$t.log" 2>&1)
}

printf "%-24s %10s %10s %12s %8s\n" target executions "exec/s" "new units" cov
for t in "${targets[@]}"; do
  mkdir -p "$work/$t.corpus" "$work/$t.artifacts"
  cp -r "$build/corpus/$t/." "$work/$t.corpus/"
  deadline=$((SECONDS + seconds))
  until fuzz "$t" $((deadline - SECONDS > 1 ? deadline - SECONDS : 1)); do
    if [ "$t" = fuzz_raw_intake ] && inside_libraw "$work/$t.log"; then
      mkdir -p "$work/libraw-crashes"
      mv "$work/$t.artifacts"/* "$work/libraw-crashes/"
      echo "LibRaw crashed inside itself; the input is kept in $work/libraw-crashes (guard against it before the call where the file tells)"
      [ $SECONDS -lt "$deadline" ] && continue
      break
    fi
    echo "$t found a failure; its input is in $work/$t.artifacts (minimise it with -minimize_crash=1"
    echo "and commit it under fuzz/crashes/$t with the fix)"; tail -40 "$work/$t.log"; exit 1
  done
  stat() { sed -n "s/^stat::$1: *//p" "$work/$t.log" | tail -1; }
  cov=$(grep -o 'cov: [0-9]*' "$work/$t.log" | tail -1 | cut -d' ' -f2 || true)  # none when a restart crashed at once
  printf "%-24s %10s %10s %12s %8s\n" "$t" "$(stat number_of_executed_units)" "$(stat average_exec_per_sec)" \
    "$(stat new_units_added)" "${cov:-?}"
done
