#!/bin/sh
# Real-window test of the game library, run under Xvfb with the player's own data and settings folders
# in a temporary folder. Two listed games each have a save screenshot of their colour and fill the
# screen with it when played. Checks in X captures: the library lists both with their pictures; a
# double click on the second row starts that game (its colour fills the window); in a second run the
# chooser, worked with the keyboard, refuses a folder without a game and adds a third game, and Enter
# on the first row starts it.
set -eu
bin=$1
probe=$2
out=$(mktemp -d)
export XDG_RUNTIME_DIR="$out" XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" HOME="$out/home"
pid=""
. "$(dirname "$0")/x_window_lib.sh"
mkdir -p "$out/home" "$out/lib"

# A 4x4 24-bit BMP of one colour (blue, green and red bytes given as octal escapes).
le32() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $(($1 >> 8 & 255)))\\000\\000"; }
bmp() {
  {
    printf 'BM'; le32 102; le32 0; le32 54; le32 40; le32 4; le32 4; printf '\001\000\030\000'
    le32 0; le32 48; le32 2835; le32 2835; le32 0; le32 0
    i=0
    while [ $i -lt 16 ]; do printf "$1"; i=$((i + 1)); done
  } > "$2"
}
# game NAME COLOUR BGR-BYTES: a game that fills its screen with COLOUR and waits.
game() {
  mkdir -p "$out/lib/$1"
  printf ';gameid %s\n*define\ngame\n*start\nbg %s,1\n*loop\nwait 1000\ngoto *loop\n' "$1" "$2" > "$out/lib/$1/0.txt"
  [ -z "$3" ] || bmp "$3" "$out/lib/$1/save1.ss"
}
game alpha "#ff0000" '\000\000\377'
game beta "#00ff00" '\000\377\000'
game gamma "#0000ff" ""
mkdir "$out/lib/nothing"
mkdir -p "$out/data/kalvoret"
printf '0\t%s\talpha\n0\t%s\tbeta\n' "$out/lib/alpha" "$out/lib/beta" > "$out/data/kalvoret/library"

start() {
  wid=""
  (cd "$out/lib" && exec "$bin" --exit-after 60000) 2>"$out/err" &
  pid=$!
  poll 90 find_window || fail "no window"
}
stop() {
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# The rows of a colour down the picture column: prints the middle row of each run of pixels of that
# colour ("red", "green" or "placeholder"), one a line.
column=40
runs() {
  args=""
  y=0
  while [ $y -lt 500 ]; do args="$args p $column $y"; y=$((y + 2)); done
  probe $args | awk -v want="$1" 'NR > 1 {
      y = (NR - 2) * 2
      hit = (want == "red" && $1 > 200 && $2 < 60 && $3 < 60) || (want == "green" && $1 < 60 && $2 > 200 && $3 < 60) ||
            (want == "placeholder" && $1 == 200 && $2 == 200 && $3 == 210)
      if (hit && start < 0) start = y
      if (!hit && start >= 0) { print int((start + y - 2) / 2); start = -1 }
    }
    BEGIN { start = -1 }'
}
listed() { [ "$(runs red | wc -l)" -eq 1 ] && [ "$(runs green | wc -l)" -eq 1 ]; }
# The game's window: its colour ("R G B") fills the middle of the picture.
fills_with() {
  want=$1
  find_window || return 1
  set -- $(probe p 320 300 p 100 200)
  [ $# -eq 8 ] && [ "$3 $4 $5" = "$want" ] && [ "$6 $7 $8" = "$want" ]
}

# 1. Both games listed, each with its picture; a double click on the second starts it.
start
poll 60 listed || fail "the library does not show both games' pictures (red: $(runs red | tr '\n' ' ') green: $(runs green | tr '\n' ' '))"
y_red=$(runs red)
y_green=$(runs green)
[ "$y_red" -lt "$y_green" ] || fail "the games are not listed in their order"
xdotool mousemove --window "$wid" 300 "$y_green"
sleep 0.3
xdotool click --repeat 2 --delay 60 1
poll 60 'fills_with "0 255 0"' || fail "a double click did not start the second game"
grep -q "^[1-9][0-9]*	$out/lib/beta	beta\$" "$out/data/kalvoret/library" || fail "the start was not recorded: $(cat "$out/data/kalvoret/library")"
stop
echo "double click started beta"

# 2. The chooser with the keyboard: a folder without a game is refused, gamma is added; Enter on the
#    first row starts alpha.
start
poll 60 listed || fail "the library did not open again"
xdotool key ctrl+o
sleep 0.5
# The chooser starts in the current folder (alpha, beta, gamma, nothing); choosing it is refused.
xdotool key ctrl+Return
sleep 0.5
[ "$(wc -l < "$out/data/kalvoret/library")" -eq 2 ] || fail "a folder without a game was added"
xdotool key Down Down Down
sleep 0.3
xdotool key Return
sleep 0.5
xdotool key Return
added() { grep -q "	$out/lib/gamma	gamma\$" "$out/data/kalvoret/library" && [ "$(runs placeholder | wc -l)" -eq 1 ]; }
poll 30 added || fail "the chooser did not add gamma (list: $(cat "$out/data/kalvoret/library"))"
[ "$(runs placeholder)" -gt "$y_green" ] || fail "gamma is not the third row"
xdotool key Home
sleep 0.3
xdotool key Return
poll 60 'fills_with "255 0 0"' || fail "Enter did not start the first game"
stop
echo "chooser added gamma; Enter started alpha"
