#!/usr/bin/env bash
# Installed under a prefix of its own, the programs run from there:
# tonavex-edit finds its plug-in from its own folder, not from the build.
#   install_test.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work
mkdir -m 700 "$XDG_RUNTIME_DIR"
convert -size 300x200 gradient:navy-orange "$work/photo.jpg"
timeout 120 "$work/prefix/bin/tonavex-edit" "$work/photo.jpg" "$work/out.tif" --accept 2>"$work/log" ||
  { echo "the installed tonavex-edit failed"; tail "$work/log"; exit 1; }
[ "$(identify -format "%w %h %m" "$work/out.tif")" = "300 200 TIFF" ]
timeout 120 "$work/prefix/bin/tonavex-cli" enhance "$work/photo.jpg" -o "$work/out.png" >/dev/null
# Moved elsewhere, it still finds the plug-in beside its own folder.
mv "$work/prefix" "$work/moved"
timeout 120 "$work/moved/bin/tonavex-edit" "$work/photo.jpg" "$work/again.tif" --accept 2>"$work/log" ||
  { echo "the moved tonavex-edit failed"; tail "$work/log"; exit 1; }
echo "installed programs run from their prefix"
