#!/usr/bin/env bash
# install_layout.sh BUILD_DIR
# The install and uninstall targets' scripts, run as `make install` / `make uninstall` run them:
#  - two staged installs for the same prefix, where a stand-in "live" system already holds files of
#    its own at the installed paths; each stage gets every file; the live files stay untouched;
#  - uninstalling one stage removes exactly its files, leaving the other stage and the live system;
#  - the manual pages describe every option --help prints; kalvoret-arc --help answers on stdout;
#  - a sample plug-in builds against the installed header through pkg-config.
set -euo pipefail
build="$(realpath "$1")"
src="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export KV_INSTALL_MANIFESTS="$tmp/manifests"
export ASAN_OPTIONS=detect_leaks=0
fail() { echo "FAIL: $*"; exit 1; }

live="$tmp/live"            # the prefix: stands in for /usr of the running system
stage_a="$tmp/stage-a"
stage_b="$tmp/stage-b"
files=(
  bin/kalvoret
  bin/kalvoret-arc
  include/kalvoret/plugin.h
  share/applications/kalvoret.desktop
  share/icons/hicolor/scalable/apps/kalvoret.svg
  share/man/man1/kalvoret-arc.1
  share/man/man6/kalvoret.6
  share/pkgconfig/kalvoret-plugin.pc
)
# The live system's own copies of the same paths, and a file of its own beside them.
for f in "${files[@]}" bin/other-program; do
  mkdir -p "$(dirname "$live/$f")"
  echo "live $f" > "$live/$f"
done
listing() { (cd "$1" && find . \( -type f -o -type l \) -exec sha256sum {} + | sort -k2); }
live_before="$(listing "$live")"
expected() { for f in "${files[@]}"; do echo "./${live#/}/$f"; done | sort; }
files_in() { (cd "$1" && find . \( -type f -o -type l \) | sort); }

"$src/dist/install.sh" "$build" "$stage_a" "$live" > /dev/null
"$src/dist/install.sh" "$build" "$stage_b" "$live" > /dev/null
for s in "$stage_a" "$stage_b"; do
  [ "$(files_in "$s")" = "$(expected)" ] || { diff <(files_in "$s") <(expected) || true; fail "files of $s"; }
done
[ "$(listing "$live")" = "$live_before" ] || fail "an install changed the live prefix"
stage="$stage_b$live"
test -x "$stage/bin/kalvoret"
grep -q '^Exec=kalvoret %f$' "$stage/share/applications/kalvoret.desktop" || fail "desktop entry"

# --- --help: stdout and status 0, for both programs ---------------------------------------------
for prog in kalvoret kalvoret-arc; do
  out="$("$stage/bin/$prog" --help 2> "$tmp/err")" || fail "$prog --help exits $?"
  [ -s "$tmp/err" ] && fail "$prog --help writes to stderr: $(cat "$tmp/err")"
  grep -q '^usage: ' <<< "$out" || fail "$prog --help prints no usage"
done
set +e
"$stage/bin/kalvoret-arc" > /dev/null 2>&1
[ $? -eq 2 ] || fail "kalvoret-arc without arguments is a usage error (2)"
set -e

# --- the manual pages describe what --help lists, and nothing it does not ------------------------
options_of_help() { "$stage/bin/$1" --help | grep -o -- '--[a-z][a-z-]*' | sort -u; }
options_of_page() { sed 's/\\-/-/g; s/\\f[BIRP]//g' "$1" | grep -v '^\.\\"' | grep -o -- '--[a-z][a-z-]*' | sort -u; }
check_page() {
  local prog="$1" page="$2"
  test -f "$page" || fail "no manual page $page"
  if [ "$(options_of_help "$prog")" != "$(options_of_page "$page")" ]; then
    diff <(options_of_help "$prog") <(options_of_page "$page") || true
    fail "$page and $prog --help name different options"
  fi
  man -l "$page" > /dev/null 2>&1 || [ ! -x "$(command -v man)" ] || fail "$page does not format"
}
check_page kalvoret "$stage/share/man/man6/kalvoret.6"
check_page kalvoret-arc "$stage/share/man/man1/kalvoret-arc.1"
for cmd in list extract create; do
  grep -q "^\.B kalvoret\\\\-arc $cmd" "$stage/share/man/man1/kalvoret-arc.1" || fail "kalvoret-arc.1 lacks $cmd"
done
for word in utf\\\\-8 KEYS "EXIT STATUS" "kalvoret\\\\-arc (1)"; do
  grep -q "$word" "$stage/share/man/man6/kalvoret.6" || fail "kalvoret.6 lacks $word"
done

# --- a plug-in built against the installed header ------------------------------------------------
export PKG_CONFIG_PATH="$stage/share/pkgconfig"
cflags="$(pkg-config --cflags kalvoret-plugin)" || fail "pkg-config finds no kalvoret-plugin"
case "$cflags" in *"$stage"*) ;; *) fail "pkg-config points outside the stage: $cflags" ;; esac
mkdir "$tmp/plugin"
cp "$src/plugins/dice.c" "$tmp/plugin/"
(cd "$tmp/plugin" && cc -std=c99 -Wall -Werror -shared -fPIC -fvisibility=hidden $cflags -o dice.so dice.c) ||
  fail "the sample plug-in does not build against the installed header"
nm -D --defined-only "$tmp/plugin/dice.so" | grep -q KalvPlugInApiVersion || fail "plug-in lacks its version"

# --- uninstalling one stage ----------------------------------------------------------------------
"$src/dist/uninstall.sh" "$build" "$stage_a" "$live" > /dev/null
[ -z "$(files_in "$stage_a")" ] || fail "left in $stage_a: $(files_in "$stage_a")"
[ "$(files_in "$stage_b")" = "$(expected)" ] || fail "uninstalling stage a changed stage b"
[ "$(listing "$live")" = "$live_before" ] || fail "uninstalling a stage changed the live prefix"
# Nothing recorded for it any more, and nothing ever for the live prefix itself: both refuse.
for destdir in "$stage_a" ""; do
  if "$src/dist/uninstall.sh" "$build" "$destdir" "$live" > /dev/null 2>&1; then
    fail "uninstall with DESTDIR='$destdir' found something to remove"
  fi
done
[ "$(listing "$live")" = "$live_before" ] || fail "a refused uninstall changed the live prefix"
[ "$(files_in "$stage_b")" = "$(expected)" ] || fail "a refused uninstall changed stage b"
# A file changed after its install is kept.
echo "edited" >> "$stage/share/man/man6/kalvoret.6"
"$src/dist/uninstall.sh" "$build" "$stage_b" "$live" > /dev/null 2>&1
[ "$(files_in "$stage_b")" = "./${live#/}/share/man/man6/kalvoret.6" ] || fail "stage b after its uninstall: $(files_in "$stage_b")"
echo "install layout ok"
