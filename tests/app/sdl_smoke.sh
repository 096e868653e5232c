#!/bin/sh
# Runs the demo in a real SDL window (under Xvfb), takes a screenshot through the SDL backend and checks
# that it is a PNG of the window's size.
set -eu
bin=$1
src=$2
out=$(mktemp -d)
# A private runtime folder: the single-instance lock of other running copies must not refuse this one.
export XDG_RUNTIME_DIR="$out"
trap 'rm -rf "$out"' EXIT
printf 'at 4000 shot %s/window.png\n' "$out" > "$out/input.txt"
# The player's files (envdata, saves) go to the temporary folder, never into the source tree.
"$bin" --input "$out/input.txt" --exit-after 6000 --save-dir "$out/save" "$src/demo"
test -s "$out/window.png"
# PNG signature and IHDR width/height.
head -c 8 "$out/window.png" | od -An -tx1 | grep -q '89 50 4e 47'
w=$(od -An -j16 -N4 -tu1 "$out/window.png" | awk '{print $3*256+$4}')
h=$(od -An -j20 -N4 -tu1 "$out/window.png" | awk '{print $3*256+$4}')
echo "screenshot ${w}x${h}"
test "$w" -ge 640 && test "$h" -ge 480
