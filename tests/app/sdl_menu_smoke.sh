#!/bin/sh
# Real-window test of the menu bar, a dialog and text input, run under Xvfb. Captures the whole window
# with xwd (what X shows, not the engine's own frame) and checks: the menu bar lies above the game
# picture and the window is taller by its height; a dialog opened by a menu event is drawn; typing
# into `inputstr` through the keyboard (SDL text events) stores the string.
set -eu
bin=$1
probe=$2
out=$(mktemp -d)
export XDG_RUNTIME_DIR="$out"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$out"
}
trap cleanup EXIT

mkdir "$out/game"
# The game picture stays black; the script waits, then asks for a name and makes a file named by it.
printf '*define\ngame\n*start\nwait 3000\ninputstr $0,"name",20,0\nfilecreate $0\nwait 300\nend\n' > "$out/game/0.txt"
printf 'at 1500 menu 40024\n' > "$out/input.txt"
"$bin" --input "$out/input.txt" --exit-after 60000 "$out/game" 2>"$out/err" &
pid=$!

wid=""
for i in $(seq 1 200); do
  wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window"; cat "$out/err"; exit 1; }

capture() { xwd -silent -id "$wid" -out "$out/shot.xwd"; }
# Prints the probe's answer for the given points and rectangles (size first).
probe() { capture; "$probe" "$out/shot.xwd" "$@"; }

# 1. The menu bar above the black picture. Wait for the first frame with a bar.
ok=0
for i in $(seq 1 100); do
  set -- $(probe p 630 3 p 320 300 d 0 0 400 12)
  w=$1 h=$2 bar=$(($3 + $4 + $5)) pic=$(($6 + $7 + $8)) text=${9}
  if [ "$w" -eq 640 ] && [ "$h" -gt 480 ] && [ "$bar" -gt 450 ] && [ "$pic" -lt 30 ] && [ "$text" -gt 20 ]; then ok=1; break; fi
  sleep 0.1
done
echo "window ${w}x${h} bar $bar picture $pic menu text pixels $text"
[ "$ok" -eq 1 ] || { echo "no menu bar above the picture"; exit 1; }
# The rows just below the bar already belong to the black picture.
barh=$((h - 480))
set -- $(probe p 320 $((barh + 2)) p 320 $((barh - 3)))
[ $(($3 + $4 + $5)) -lt 30 ] || { echo "picture does not start below the bar"; exit 1; }
[ $(($6 + $7 + $8)) -gt 450 ] || { echo "bar is not $barh pixels high"; exit 1; }

# 2. The volume dialog opened by the menu event at 1.5 s covers the middle of the picture.
ok=0
for i in $(seq 1 150); do
  set -- $(probe p 320 $((barh + 240)))
  [ $(($3 + $4 + $5)) -gt 450 ] && { ok=1; break; }
  sleep 0.1
done
[ "$ok" -eq 1 ] || { echo "no dialog"; cat "$out/err"; exit 1; }
echo "dialog shown"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool key Escape

# 3. The input dialog: type a name and confirm it.
for i in $(seq 1 150); do
  set -- $(probe p 320 $((barh + 240)))
  [ $(($3 + $4 + $5)) -lt 30 ] && break
  sleep 0.1
done
ok=0
for i in $(seq 1 150); do
  set -- $(probe p 320 $((barh + 240)))
  [ $(($3 + $4 + $5)) -gt 450 ] && { ok=1; break; }
  sleep 0.1
done
[ "$ok" -eq 1 ] || { echo "no input dialog"; cat "$out/err"; exit 1; }
sleep 0.3
xdotool windowfocus "$wid" 2>/dev/null || true
xdotool type --delay 30 kalvtyped
xdotool key Return
for i in $(seq 1 100); do
  [ -e "$out/game/kalvtyped" ] && break
  sleep 0.1
done
[ -e "$out/game/kalvtyped" ] || { echo "typed name not stored"; ls "$out/game"; cat "$out/err"; exit 1; }
echo "typed name stored"
wait "$pid"
pid=""
