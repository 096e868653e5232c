#!/bin/sh
# uninstall.sh BUILD_DIR DESTDIR PREFIX
# Removes the files the install with the same DESTDIR and PREFIX recorded (see install.sh), and
# nothing else: a file changed since it was installed is kept and named. Folders are left in place.
set -eu
. "$(dirname "$0")/manifest.sh"
build="$1"
manifest_key "$2" "$3"
if [ ! -f "$manifest" ]; then
  echo "nothing installed by this build under DESTDIR='$destdir' PREFIX='$prefix'" >&2
  exit 1
fi
# The manifest must name the same pair (it is found by a hash of them).
if [ "$(sed -n '1p' "$manifest")" != "$(printf 'destdir\t%s' "$destdir")" ] ||
   [ "$(sed -n '2p' "$manifest")" != "$(printf 'prefix\t%s' "$prefix")" ]; then
  echo "$manifest belongs to another installation; nothing removed" >&2
  exit 1
fi
sed -n '3,$p' "$manifest" | while IFS= read -r line; do
  sum="${line%%  *}"
  file="${line#*  }"
  if [ ! -e "$file" ] && [ ! -L "$file" ]; then continue; fi
  if [ -f "$file" ] && [ ! -L "$file" ] && [ "$(sha256sum -- "$file" | cut -c1-64)" = "$sum" ]; then
    rm -f -- "$file" && echo "removed $file"
  else
    echo "kept $file: changed since it was installed" >&2
  fi
done
rm -f "$manifest"
