#!/bin/sh
# Real-window test of the message boxes, the close box, terminating signals, keyboard access to the
# menu bar and slider drags, run under Xvfb without a window manager. Captures the whole window with
# xwd (what X shows) and checks:
#  1. the caption is the game folder's name when the script sets none;
#  2. a `mesbox` is drawn in the game window, its Japanese text with real glyphs: the ink of its
#     characters matches the same string drawn by the engine's own text code on the picture;
#  3. Enter answers a box; Right then Enter answers No in a Yes/No box;
#  4. the close box asks once: answered No (Escape), the question does not come back;
#  5. SIGTERM ends the game without a question, through the exit sequence (status 0, the global
#     variables written, the temporary folder removed);
#  6. F10 and Enter choose a menu item with the keyboard, Escape closes an open menu;
#  7. a slider of the volume dialog follows a drag made with xdotool;
#  8. keys the game reads itself are the game's: Alt alone in a Ctrl+Alt skip key (`ctrlalt`) does not
#     start the menu walk, and F10 after `getfunction` reaches the button wait (result -30).
# Every wait polls with a generous limit: the engine may start slowly on a loaded machine.
set -eu
bin=$1
probe=$2
x_close=$3
out=$(mktemp -d)
export XDG_RUNTIME_DIR="$out"
export TMPDIR="$out/tmp"
mkdir "$out/tmp" "$out/save"
pid=""
. "$(dirname "$0")/x_window_lib.sh"
# The window's size; sets w and h.
w=0 h=0
measure() {
  set -- $(probe)
  [ $# -eq 2 ] || return 1
  w=$1 h=$2
}
# A dialog or box is seen by the light pixels it puts into a band around the window's middle.
dialog_up() {
  set -- $(probe d $((w / 2 - 60)) $((h / 2 - 10)) $((w / 2 + 60)) $((h / 2 + 10)))
  [ $# -eq 3 ] && [ "$3" -lt 1500 ]
}
dialog_gone() {
  set -- $(probe d $((w / 2 - 60)) $((h / 2 - 10)) $((w / 2 + 60)) $((h / 2 + 10)))
  [ $# -eq 3 ] && [ "$3" -eq 2541 ]
}

# ---- Game 1: boxes, close, SIGTERM -----------------------------------------------------------------
mkdir "$out/boxgame"
# The line the box shows, also drawn by the engine's text code at (20, 20), 16 pixels a character:
# characters of very different ink, so that a box of placeholders or garbage cannot match.
line="一二三日本語の箱鬱"
iconv -f UTF-8 -t CP932 > "$out/boxgame/0.txt" <<EOF2
*define
globalon
game
*start
mov %200,77
lsp 1,":s/16,16,0;#ffffff$line",20,20
print 1
mesbox "$line","題名"
filecreate "box1_done"
yesnobox %0,"$line","確認"
itoa \$0,%0
mov \$1,"yes_"
add \$1,\$0
filecreate \$1
*idle
wait 100
goto *idle
EOF2
"$bin" --save-dir "$out/save" --exit-after 300000 "$out/boxgame" 2>"$out/err" &
pid=$!
poll 90 find_window || fail "no window"
poll 60 measure || fail "no capture"
name=$(xdotool getwindowname "$wid")
[ "$name" = "boxgame" ] || fail "caption '$name', not the game folder's name"
echo "caption: $name"

poll 60 dialog_up || fail "no message box in the window"
measure
barh=$((h - 480))
sleep 0.5
# 2. The box's text against the engine's drawing of the same string.
cx=$((w / 2)) mid=$((h / 2))
set -- $(probe c 12 $((barh + 12)) 180 $((barh + 44)) $((cx - 78)) $((mid - 34)) $((cx + 78)) $((mid + 34)) 9)
[ $# -eq 3 ] || fail "no capture of the box"
echo "box text against the engine's text: correlation $3/1000"
[ "$3" -ge 700 ] || fail "the box's text does not look like the engine's drawing of it ($3/1000)"

# 3. Enter answers the box; in the Yes/No box Right moves to No.
xdotool mousemove --window "$wid" 20 $((h - 20))
poll 30 'xdotool key Return; sleep 0.4; [ -e "$out/boxgame/box1_done" ]' || fail "Enter did not answer the box"
poll 60 dialog_up || fail "no Yes/No box"
sleep 0.3
xdotool key Right
sleep 0.3
xdotool key Return
poll 30 '[ -e "$out/boxgame/yes_0" ]' || { ls "$out/boxgame"; fail "Right, Enter did not answer No"; }
echo "keys answered the boxes"

# 4. The close box asks once.
poll 30 dialog_gone || fail "a box stays open"
"$x_close" "$wid"
poll 30 dialog_up || fail "the close box asked nothing"
sleep 0.3
xdotool key Escape
poll 30 dialog_gone || fail "Escape did not answer the exit question"
sleep 1.5
dialog_gone || fail "the exit question came back after No"
kill -0 "$pid" 2>/dev/null || fail "the game ended although the answer was No"
echo "the close box asked once"

# 5. SIGTERM: no question, the exit sequence runs.
kill -TERM "$pid"
game_ended 20 || fail "SIGTERM did not end the game"
[ "$st" -eq 0 ] || fail "status $st after SIGTERM"
[ -s "$out/save/gloval.sav" ] || fail "the global variables were not written"
[ -z "$(ls -A "$out/tmp")" ] || fail "the temporary folder was left: $(ls -A "$out/tmp")"
echo "SIGTERM ended the game through the exit sequence"

# ---- Game 2: keyboard menu, slider drag --------------------------------------------------------------
mkdir "$out/menugame"
cat > "$out/menugame/0.txt" <<'EOF2'
*define
resetmenu
insertmenu "Quit",end
insertmenu "Volume",dwavevolume
game
*start
*idle
wait 100
getvoicevol %1
if %1 < 60 goto *moved
goto *idle
*moved
filecreate "moved"
ctrlalt
click
btndef clear
getfunction
filecreate "btnready"
btnwait %5
itoa $5,%5
mov $6,"btn"
add $6,$5
filecreate $6
*rest
wait 100
goto *rest
EOF2
"$bin" --save-dir "$out/save" --exit-after 300000 "$out/menugame" 2>"$out/err" &
pid=$!
wid=""
poll 90 find_window || fail "no window (game 2)"
poll 60 measure || fail "no capture (game 2)"
sleep 1
xdotool mousemove --window "$wid" 20 $((h - 20))
# 6. F10 then Escape leaves nothing open; F10 then Enter chooses the first item (Volume).
xdotool key F10
sleep 0.4
xdotool key Escape
sleep 0.6
dialog_gone || fail "F10, Escape opened something"
xdotool key F10
sleep 0.4
xdotool key Return
poll 30 dialog_up || fail "F10, Enter did not choose the first menu item"
echo "the keyboard chose a menu item"

# 7. Drag the voice bar (the first of three vertical bars, at the top for full volume) down.
sleep 0.5
set -- $(probe d $((cx - 120)) $((mid - 130)) $((cx + 120)) $((mid + 130)))
bx=$((cx - 56))
xdotool mousemove --window "$wid" $bx $((mid - 62))
sleep 0.3
xdotool mousedown 1
for dy in 10 30 60 90 120 140; do
  xdotool mousemove --window "$wid" $bx $((mid - 62 + dy))
  sleep 0.1
done
sleep 0.3
xdotool mouseup 1
sleep 0.3
xdotool key Escape
poll 30 '[ -e "$out/menugame/moved" ]' || fail "the voice bar did not follow the drag"
echo "the slider followed the drag"

# 8. Alt alone (held for a moment, as a player presses it) then Enter: with Alt part of the skip key the walk does not start, so Enter is the
#    game's (it ends the click wait) instead of choosing the bar's first item.
poll 30 dialog_gone || fail "the volume dialog stays open"
sleep 0.5
xdotool keydown alt
sleep 0.3
xdotool keyup alt
sleep 0.4
xdotool key Return
poll 30 '[ -e "$out/menugame/btnready" ]' || fail "Enter after Alt did not reach the game"
dialog_gone || fail "Alt started the menu walk although the game's skip key uses it"
echo "Alt stayed the game's"
# F10 held for a moment, as a player presses it: the button wait returns -30 and no menu opens.
sleep 0.5
xdotool keydown F10
sleep 0.3
xdotool keyup F10
poll 30 '[ -e "$out/menugame/btn-30" ]' || { ls "$out/menugame"; fail "F10 did not reach the button wait"; }
dialog_gone || fail "F10 opened something"
echo "F10 reached the button wait"
kill -TERM "$pid"
wait "$pid" || true
pid=""
