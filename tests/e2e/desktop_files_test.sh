#!/usr/bin/env bash
# The desktop entries and the software centre's metainfo pass the validators
# the desktop's own tools use.
#   desktop_files_test.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source=$1
build=$2
for entry in "$source"/resources/*.desktop; do
  out=$(desktop-file-validate "$entry" 2>&1) || { echo "$entry: $out"; exit 1; }
  if grep -q "error:" <<<"$out"; then echo "$entry: $out"; exit 1; fi
done
appstreamcli validate --no-net "$build/io.github.tonavex.Tonavex.metainfo.xml"
echo "desktop entries and metainfo are valid"
