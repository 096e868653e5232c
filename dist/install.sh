#!/bin/sh
# install.sh BUILD_DIR DESTDIR PREFIX
# Installs the build and records what it put where: one manifest per (DESTDIR, PREFIX) pair in
# BUILD_DIR/install-manifests/ (see manifest.sh), holding both values and a checksum and the full path of each file.
# uninstall.sh removes exactly those files, and only for the same DESTDIR and PREFIX.
set -eu
. "$(dirname "$0")/manifest.sh"
build="$1"
manifest_key "$2" "$3"
# cmake's own manifest lists the files under the prefix, without DESTDIR.
rm -f "$build/install_manifest.txt"
DESTDIR="$destdir" cmake --install "$build" --prefix "${prefix:-/}"
mkdir -p "$manifest_dir"
tmp="$manifest.new"
{
  printf 'destdir\t%s\n' "$destdir"
  printf 'prefix\t%s\n' "$prefix"
  while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    sha256sum -- "$destdir$file"
  done < "$build/install_manifest.txt"
} > "$tmp"
mv "$tmp" "$manifest"
rm -f "$build/install_manifest.txt"
echo "installed under ${destdir:+$destdir}$prefix; recorded in $manifest"
