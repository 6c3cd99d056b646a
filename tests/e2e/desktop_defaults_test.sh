#!/usr/bin/env bash
# The installed desktop entries, as the desktop's own tools see them, with
# Tonavex's folder first in the search path (as an install under /usr/local
# is): whether the user chose a viewer or chose nothing, an image's default
# opener is never a tonavex-edit entry, and the in-place entry is offered in
# the list of applications for each type.
#   desktop_defaults_test.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --component desktop --prefix "$work/prefix" >/dev/null
[ -f "$work/prefix/share/applications/mimeinfo.cache" ] || { echo "the install did not refresh the desktop database"; exit 1; }

# The tools list only entries whose program is on the path: stand-ins do.
mkdir -p "$work/bin" "$work/viewer/applications" "$work/config" "$work/home" "$work/data"
for program in tonavex tonavex-edit viewer; do printf '#!/bin/sh\n' >"$work/bin/$program"; done
chmod +x "$work"/bin/*
cat >"$work/viewer/applications/viewer.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Viewer
Exec=viewer %f
MimeType=image/jpeg;image/png;image/tiff;
ENTRY
update-desktop-database "$work/viewer/applications"

# Each tool in an environment of its own: no desktop session to consult.
tool() {
  env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" XDG_DATA_HOME="$work/data" \
    XDG_DATA_DIRS="$work/prefix/share:$work/viewer" XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config" "$@"
}
gio_default() { tool gio mime "$1" | sed -n 's/^Default application for .*: //p'; }
gio_listed() { tool gio mime "$1" | sed -n '/^Registered applications:/,/^Recommended applications:/s/^\t//p'; }

check() {  # CASE EXPECTED-DEFAULT (empty: anything but a tonavex-edit entry)
  local case=$1 expected=$2 type opener
  for type in image/jpeg image/png image/tiff; do
    for opener in "$(gio_default "$type")" "$(tool xdg-mime query default "$type")"; do
      case "$opener" in tonavex-edit*) echo "$case: $type opens with $opener"; exit 1 ;; esac
      [ -z "$expected" ] || [ "$opener" = "$expected" ] || { echo "$case: $type opens with $opener, not $expected"; exit 1; }
    done
    gio_listed "$type" | grep -qx "tonavex-edit-in-place.desktop" ||
      { echo "$case: the in-place entry is not listed for $type:"; gio_listed "$type"; exit 1; }
  done
}

printf '[Default Applications]\nimage/jpeg=viewer.desktop\nimage/png=viewer.desktop\nimage/tiff=viewer.desktop\n' \
  >"$work/config/mimeapps.list"
check "a viewer chosen" viewer.desktop
rm "$work/config/mimeapps.list"
check "nothing chosen" ""
echo "no tonavex-edit entry is an image's default; the in-place entry is listed"
