#!/usr/bin/env bash
# Installs the build into a staging folder and checks the list of installed files.
set -euo pipefail
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr > /dev/null
actual="$(cd "$stage" && find . -type f | sort)"
expected="$(printf '%s\n' \
  ./usr/bin/kalvoret \
  ./usr/bin/kalvoret-arc \
  ./usr/share/applications/kalvoret.desktop \
  ./usr/share/icons/hicolor/scalable/apps/kalvoret.svg \
  ./usr/share/man/man6/kalvoret.6 | sort)"
for f in $expected; do
  if ! grep -qxF "$f" <<< "$actual"; then
    echo "missing: $f"; echo "installed:"; echo "$actual"; exit 1
  fi
done
test -x "$stage/usr/bin/kalvoret"
grep -q '^Exec=kalvoret %f$' "$stage/usr/share/applications/kalvoret.desktop"
echo "install layout ok"
