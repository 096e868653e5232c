#!/bin/sh
# Plays the bundled demo in a real window under Xvfb to each of its two endings, as a player would:
# xdotool clicks and the skip key (Ctrl held) through the story, each choice clicked when the capture
# shows it. Run 1 takes the lamplit road and stays silent; run 2 takes the woods and speaks out; both
# answer the ending's question (seen in the capture) with "終わる", so the game ends normally. The read
# history the game writes at exit then holds the lines of the run's own ending and of the shared
# epilogue, and not those of the other ending.
set -eu
bin=$1
probe=$2
demo=$3
plugins=$4
out=$(mktemp -d)
export XDG_RUNTIME_DIR="$out"
export TMPDIR="$out/tmp"
mkdir "$out/tmp"
pid=""
. "$(dirname "$0")/x_window_lib.sh"

# The window: 800 x 600 game pixels below the menu bar.
w=0 h=0 barh=0
measure() {
  set -- $(probe)
  [ $# -eq 2 ] && [ "$1" -eq 800 ] && [ "$2" -gt 600 ] || return 1
  w=$1 h=$2 barh=$(($2 - 600))
}
# Choices are drawn in the two selection colours of the demo (#ffffa0 under the pointer, #a0a8d0 the
# others) in the text window's left part; the title's buttons stand at the right (x 500 and more).
choice_pixels() {
  set -- $(probe k 40 $((barh + 420)) 470 $((barh + 590)) 160 168 208 6 k 40 $((barh + 420)) 470 $((barh + 590)) 255 255 160 6)
  [ $# -eq 4 ] && echo $(($3 + $4)) || echo 0
}
title_pixels() {
  set -- $(probe k 500 $((barh + 356)) 780 $((barh + 540)) 160 168 208 6 k 500 $((barh + 356)) 780 $((barh + 540)) 255 255 160 6)
  [ $# -eq 4 ] && echo $(($3 + $4)) || echo 0
}
choice_up() { [ "$(choice_pixels)" -gt 150 ]; }
title_up() { [ "$(title_pixels)" -gt 150 ]; }
# A click at game pixel ($1, $2); nothing when the window has just gone.
click_at() {
  xdotool mousemove --window "$wid" "$1" $((barh + $2)) 2>/dev/null && xdotool click 1 || true
}

# The script buffer as the engine builds it: the numbered files in order, each followed by a line feed.
script_buffer() {
  i=0
  while [ $i -lt 100 ]; do
    if [ -f "$demo/$i.txt" ]; then tr -d '\r' < "$demo/$i.txt"; fi
    printf '\n'
    i=$((i + 1))
  done
}
script_buffer > "$out/buffer"
# Whether the read history $1 (kidoku.dat: a bit per script byte, least significant first) marks any
# position of the line $2 (UTF-8; the script holds it in Shift_JIS).
line_read() {
  sj=$(printf '%s' "$2" | iconv -f UTF-8 -t CP932)
  at=$(LC_ALL=C grep -boaF "$sj" "$out/buffer" | head -1 | cut -d: -f1)
  [ -n "$at" ] || fail "the line '$2' is not in the demo's script"
  len=$(printf '%s' "$sj" | wc -c)
  first=$((at / 8)) last=$(((at + len - 1) / 8))
  k=$first
  for byte in $(od -An -tu1 -j "$first" -N $((last - first + 1)) "$1"); do
    b=0
    while [ $b -lt 8 ]; do
      p=$((k * 8 + b))
      if [ $p -ge "$at" ] && [ $p -lt $((at + len)) ] && [ $(((byte >> b) & 1)) -eq 1 ]; then return 0; fi
      b=$((b + 1))
    done
    k=$((k + 1))
  done
  return 1
}

click_away() { click_at 400 150; }

# Plays one run: $1 the run's name, $2 the line (1 or 2) to click at each of the three choices.
play() {
  name=$1
  set -- $2
  t0=$(date +%s)
  mkdir "$out/$name"
  "$bin" --save-dir "$out/$name" --plugin-dir "$plugins" --exit-after 600000 "$demo" 2>"$out/err" &
  pid=$!
  wid=""
  poll 90 find_window || fail "$name: no window"
  poll 60 measure || fail "$name: no capture of an 800 x 600 picture"
  # A click ends the opening film; the title's first button starts the Japanese story.
  poll 60 'click_away; sleep 0.3; title_up' || fail "$name: no title screen"
  sleep 0.5
  click_at 560 372
  choices=0
  xdotool keydown ctrl
  n=0
  # The skip key races through the text; a click now and then goes on where a click is needed (a
  # click beside the telescope's buttons is an answer too). A choice on the screen is answered on the
  # run's line; the third is the ending's question.
  while kill -0 "$pid" 2>/dev/null && [ $n -lt 400 ]; do
    n=$((n + 1))
    if choice_up; then
      sleep 0.3
      if [ $choices -eq 2 ]; then
        echo "$name: the ending's question is shown"
      fi
      line=$1
      click_at 80 $((422 + 34 * line))
      # A click the game did not take (the machine busy as the options came up) leaves the same
      # options on the screen: it is answered again, on the same line, and not counted twice.
      if ! poll 10 '! choice_up'; then
        echo "$name: choice $((choices + 1)) still shown after a click; clicking again"
        continue
      fi
      shift
      choices=$((choices + 1))
      echo "$name: choice $choices answered at $(($(date +%s) - t0)) s"
      # Answered the ending's question: the game ends.
      [ $choices -eq 3 ] && break
      continue
    fi
    click_away
    sleep 0.2
  done
  xdotool keyup ctrl
  game_ended 30 || fail "$name: the demo did not end ($choices choices made)"
  [ "$st" -eq 0 ] || fail "$name: the demo ended with status $st"
  [ $choices -eq 3 ] || fail "$name: $choices choices made, not 3"
  kidoku=$(find "$out/$name" -name kidoku.dat | head -1)
  [ -n "$kidoku" ] || fail "$name: no read history written"
  echo "$name: 3 choices, ended normally after $(($(date +%s) - t0)) s"
}

confess="「花。ずっと、好きだった」"
silent="言葉は、白い息になって消えた。"
epilogue="星見坂の天文台は、こうして閉じた。"

play silent "2 2 2"
line_read "$kidoku" "$silent" || fail "run 1 did not read the silent ending"
line_read "$kidoku" "$epilogue" || fail "run 1 did not read the epilogue"
line_read "$kidoku" "$confess" && fail "run 1 read the other ending"
echo "run 1 reached the silent ending and the epilogue"

play confess "1 1 2"
line_read "$kidoku" "$confess" || fail "run 2 did not read the confession"
line_read "$kidoku" "$epilogue" || fail "run 2 did not read the epilogue"
line_read "$kidoku" "$silent" && fail "run 2 read the other ending"
echo "run 2 reached the confession and the epilogue"
