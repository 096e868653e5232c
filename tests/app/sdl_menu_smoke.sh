#!/bin/sh
# Real-window test of the menu bar, a dialog and text input, run under Xvfb. Captures the whole window
# with xwd (what X shows, not the engine's own frame) and checks: the menu bar lies above the game
# picture and the window is taller by its height; choosing a menu item with the mouse opens its
# dialog; a click on the picture reaches the game in game pixels (the bar's height taken off); typing
# into `inputstr` through the keyboard (SDL text events) stores the string.
# A second game opens the debug panel: it lies below the picture (the text window's line stays in
# sight) and step mode runs one command per press of the panel's "次へ" button.
# Every wait polls with a generous limit: the engine may start slowly on a loaded machine.
set -eu
bin=$1
probe=$2
out=$(mktemp -d)
export XDG_RUNTIME_DIR="$out"
pid=""
. "$(dirname "$0")/x_window_lib.sh"

mkdir "$out/game"
# A custom bar with the volume dialog first. The script waits for a click on the picture and makes a
# file named by its position, then asks for a name and makes a file named by it.
cat > "$out/game/0.txt" <<'EOF'
*define
resetmenu
insertmenu "Quit",end
insertmenu "Volume",dwavevolume
game
*start
clickpos %0,%1
itoa $1,%0
itoa $2,%1
mov $3,"at"
add $3,$1
add $3,"_"
add $3,$2
filecreate $3
inputstr $0,"name",20,0
filecreate $0
wait 300
end
EOF
"$bin" --exit-after 150000 "$out/game" 2>"$out/err" &
pid=$!

poll 90 find_window || fail "no window"

# 1. The menu bar above the black picture: the window is as wide as the picture and taller than it;
#    its top rows are light with dark text, and the picture starts right below them.
w=0 h=0 barh=0
bar_shown() {
  set -- $(probe p 630 3 p 320 300 d 0 0 200 14)
  [ $# -eq 9 ] || return 1
  w=$1 h=$2
  [ "$w" -eq 640 ] && [ "$h" -gt 480 ] && [ "$(lum $3 $4 $5)" -gt 450 ] &&
    [ "$(lum $6 $7 $8)" -lt 30 ] && [ "$9" -gt 20 ]
}
poll 60 bar_shown || fail "no menu bar above the picture (window ${w}x${h})"
barh=$((h - 480))
echo "window ${w}x${h}, bar $barh pixels high"
[ "$barh" -ge 12 ] && [ "$barh" -le 60 ] || fail "bar height $barh"
set -- $(probe p 320 $((barh - 2)) p 320 $((barh + 1)) p 5 $((h - 2)))
[ "$(lum $3 $4 $5)" -gt 450 ] || fail "the bar does not reach row $((barh - 2))"
[ "$(lum $6 $7 $8)" -lt 30 ] || fail "the picture does not start below the bar"
[ "$(lum $9 ${10} ${11})" -lt 30 ] || fail "the picture does not reach the window's bottom"

# 2. Choosing "Volume" on the bar with the mouse opens the volume dialog over the middle of the picture.
# A dialog is seen by the light pixels it puts into a band around the window's middle, where the
# picture (black, or dimmed behind a dialog) has none.
mid=$((h / 2))
band="d 220 $((mid - 20)) 420 $((mid + 20))"
dialog_up() {
  set -- $(probe $band)
  [ $# -eq 3 ] && [ "$3" -lt 4000 ]
}
dialog_gone() {
  set -- $(probe $band)
  [ $# -eq 3 ] && [ "$3" -eq 8241 ]
}
dialog_gone || fail "the middle of the picture is not dark before any dialog"
xdotool mousemove --window "$wid" 24 $((barh / 2))
sleep 0.3
xdotool click 1
poll 60 dialog_up || fail "the menu item opened no dialog"
echo "volume dialog shown"
# Keys go to the window under the pointer (no window manager); Escape closes the dialog.
xdotool mousemove --window "$wid" 320 $mid
poll 30 'xdotool key Escape; sleep 0.5; dialog_gone' || fail "Escape did not close the dialog"

# 3. A click on the picture at window (100, bar + 50) is game pixel (100, 50).
xdotool mousemove --window "$wid" 100 $((barh + 50))
sleep 0.3
xdotool click 1
poll 60 '[ -e "$out/game/at100_50" ]' || { ls "$out/game"; fail "the click did not reach the game at 100,50"; }
echo "click reached the game at 100,50"

# 4. The input dialog: type a name through the keyboard and confirm it.
poll 60 dialog_up || fail "no input dialog"
sleep 0.3
xdotool mousemove --window "$wid" 320 $mid
xdotool type --delay 40 kalvtyped
xdotool key Return
poll 60 '[ -e "$out/game/kalvtyped" ]' || { ls "$out/game"; fail "typed name not stored"; }
echo "typed name stored"
wait "$pid" || true
pid=""

# 5. The debug panel. The game draws a line in a text window at the picture's foot, opens the panel
#    and waits for a click; then it makes two files, each one command.
mkdir "$out/dbg"
iconv -f UTF-8 -t CP932 > "$out/dbg/0.txt" <<'EOF'
*define
game
*start
setwindow 16,430,20,2,24,24,0,4,0,0,0,#404040,0,400,639,479
鬱あ鬱あ鬱あ鬱あ鬱あ
createdebugwindow
filecreate "opened"
click
filecreate "step1"
filecreate "step2"
*idle
wait 100
goto *idle
EOF
"$bin" --exit-after 150000 "$out/dbg" 2>"$out/err" &
pid=$!
wid=""
poll 90 find_window || fail "no window (debug game)"
poll 60 '[ -e "$out/dbg/opened" ]' || fail "the debug game did not open its panel"
# The window grows by the panel: picture rows barh .. barh+479, the panel below them.
panel_shown() {
  set -- $(probe)
  [ $# -eq 2 ] && [ "$2" -gt $((barh + 480 + 100)) ] && h=$2
}
poll 30 panel_shown || fail "the window did not grow for the debug panel"
top=$((barh + 480))
echo "debug panel from row $top to $h"
# The panel is light, and the text line (white on black, game rows 430..453) is still drawn.
set -- $(probe d 0 $((top + 4)) 639 $((h - 4)) d 16 $((barh + 430)) 255 $((barh + 453)))
[ $# -eq 4 ] || fail "no capture of the debug game"
[ "$3" -lt 2000 ] || fail "the area below the picture is not the panel ($3 dark pixels)"
[ "$4" -gt 1000 ] && [ "$4" -lt 5500 ] || fail "the text line is hidden or missing ($4 of 5760 pixels dark)"
echo "the panel lies below the picture; the text line stays in sight"
# The panel's first row: the step box at its left, then the "次へ" button, found in the capture as
# the run of the button's blue face right of the box's label.
step_x=19 step_dy=41
pts=""
x=60
while [ $x -lt 320 ]; do
  pts="$pts p $x $((top + step_dy))"
  x=$((x + 2))
done
next_x=0
x=60
for rgb in $(probe $pts | tail -n +2 | tr ' ' ','); do
  r=${rgb%%,*} rest=${rgb#*,}
  g=${rest%%,*} b=${rest#*,}
  if [ "$b" -gt $((r + 40)) ] && [ "$b" -gt 150 ]; then
    [ $next_x -eq 0 ] && first=$x
    next_x=$(((first + x) / 2))
  elif [ $next_x -ne 0 ]; then
    break
  fi
  x=$((x + 2))
done
[ $next_x -gt 0 ] || fail "no 次へ button in the panel's first row"
echo "次へ at x $next_x"
# Tick "ステップ実行", then click the picture: the click wait ends and the next command waits for "次へ".
xdotool mousemove --window "$wid" $step_x $((top + step_dy))
sleep 0.3
xdotool click 1
sleep 0.5
xdotool mousemove --window "$wid" 320 $((barh + 200))
sleep 0.3
xdotool click 1
sleep 1.5
[ -e "$out/dbg/step1" ] && fail "step mode did not hold the game"
press_next() {
  xdotool mousemove --window "$wid" $next_x $((top + step_dy))
  sleep 0.3
  xdotool click 1
}
press_next
poll 30 '[ -e "$out/dbg/step1" ]' || fail "次へ did not run the next command"
sleep 1
[ -e "$out/dbg/step2" ] && fail "次へ ran more than one command"
press_next
poll 30 '[ -e "$out/dbg/step2" ]' || fail "the second 次へ did not run the next command"
echo "step mode ran one command per 次へ"
kill -TERM "$pid"
wait "$pid" || true
pid=""
