#!/usr/bin/env bash
# Seed corpora for the fuzz targets: the sample images of Debian's afl++-doc,
# small pictures of every format the program reads made here, records the
# targets write themselves (TONAVEX_FUZZ_SEEDS) and the files under fuzz/seeds.
#   fuzz/make-corpus.sh BUILD
set -euo pipefail
build=$1
corpus="$build/corpus"
rm -rf "$corpus"
for t in fuzz_image_intake fuzz_metadata fuzz_preset_archive fuzz_settings_file fuzz_adjustment_record fuzz_feedback_escape \
  fuzz_temporary_names fuzz_heif_intake fuzz_raw_intake; do
  mkdir -p "$corpus/$t"
done

images="$corpus/fuzz_image_intake"
samples=/usr/share/doc/afl++-doc/afl/testcases/images
if [ -d "$samples" ]; then
  find "$samples" -type f -size -64k | while read -r f; do
    case "$f" in *.gz) gzip -dc "$f" >"$images/$(basename "${f%.gz}")" ;; *) cp "$f" "$images/" ;; esac
  done
fi
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
convert -size 24x16 gradient:navy-orange "$made/base.png"
for ext in jpg png tif bmp gif webp; do convert "$made/base.png" "$images/made.$ext"; done
convert "$made/base.png" -set comment "a comment" -define tiff:alpha=associated "$images/made-comment.tif"
convert "$made/base.png" -colorspace CMYK "$images/made-cmyk.jpg"
convert "$made/base.png" -depth 16 "$images/made-16bit.png"
convert "$made/base.png" -type Palette "$images/made-palette.png"
convert "$made/base.png" -alpha on -channel A -evaluate set 50% "$images/made-alpha.png"
# HEIC from a PNG and AVIF from a JPEG: the AV1 encoder aborts on RGB input.
heif-enc -q 60 "$made/base.png" -o "$corpus/fuzz_heif_intake/made.heic" >/dev/null
heif-enc -q 60 -b 10 "$images/made-16bit.png" -o "$corpus/fuzz_heif_intake/made-10bit.heic" >/dev/null
heif-enc -q 60 "$images/made.jpg" -o "$corpus/fuzz_heif_intake/made.avif" >/dev/null
cp "$corpus/fuzz_heif_intake"/* "$images/"
cp "$(dirname "$0")"/seeds/fuzz_raw_intake/* "$corpus/fuzz_raw_intake/"
cp "$images"/made.tif "$corpus/fuzz_raw_intake/"
cp "$images"/* "$corpus/fuzz_metadata/"

for t in fuzz_preset_archive fuzz_adjustment_record; do
  TONAVEX_FUZZ_SEEDS="$corpus/$t" "$build/fuzz/$t" -runs=0 >/dev/null 2>&1 || true
done
cp "$(dirname "$0")"/seeds/fuzz_settings_file/* "$corpus/fuzz_settings_file/"
cp /usr/share/doc/afl++-doc/afl/testcases/others/xml/small_document.xml "$corpus/fuzz_feedback_escape/" 2>/dev/null || true
printf 'Fish & chips <3 "quoted" it'"'"'s >' >"$corpus/fuzz_feedback_escape/message"
printf '2026-12-12 10:00:00.000 Tonavex[1:1] Enhancing Done !!\r\n\x1b[31mred\x1b[0m\n' >"$corpus/fuzz_feedback_escape/log"
for name in photo.jpg "../../etc/passwd" ".hidden" "a b.c.d" "/abs/path/x.png" "dir/"; do
  printf '%s' "$name" >"$corpus/fuzz_temporary_names/$(printf '%s' "$name" | md5sum | cut -c1-8)"
done
echo "seed corpora in $corpus: $(find "$corpus" -type f | wc -l) files"
