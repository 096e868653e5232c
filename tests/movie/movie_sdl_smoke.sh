#!/bin/sh
# Plays a movie in a real SDL window (under Xvfb): a red movie looping over a blue screen until a
# click. A screenshot during the movie shows red in the middle of the window, one after it shows the
# blue screen again. The times leave room for a slow start on a busy machine: scripted events wait
# for the engine's first pump after their time.
set -eu
bin=$1
out=$(mktemp -d)
export XDG_RUNTIME_DIR="$out"
trap 'rm -rf "$out"' EXIT
mkdir "$out/game"
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=160x120:r=25:d=2 \
  -c:v mpeg1video -q:v 2 -f mpeg "$out/game/red.mpg"
printf '*define\ngame\n*start\nbg #0000ff,1\nmovie "red.mpg",loop,click\nwait 60000\nend\n' > "$out/game/0.txt"
printf 'at 15000 shot %s/during.png\nat 15500 click\nat 16500 shot %s/after.png\n' "$out" "$out" > "$out/input.txt"
"$bin" --input "$out/input.txt" --exit-after 17500 "$out/game"
# The colour at the middle of a screenshot as "r g b".
middle() {
  size=$(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0 "$1")
  w=${size%,*}
  h=${size#*,}
  ffmpeg -nostdin -loglevel error -i "$1" -vf "crop=1:1:$((w / 2)):$((h / 2))" -f rawvideo -pix_fmt rgb24 - |
    od -An -tu1 | awk '{print $1, $2, $3}'
}
during=$(middle "$out/during.png")
after=$(middle "$out/after.png")
echo "during the movie: $during; after it: $after"
echo "$during" | awk '{exit !($1 > 200 && $2 < 50 && $3 < 50)}'
echo "$after" | awk '{exit !($1 < 50 && $2 < 50 && $3 > 200)}'
