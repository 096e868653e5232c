#!/bin/sh
# Writes the demo game's opening movie, demo/movie/demo.mpg: three seconds at 320x240 of a slow zoom into
# the title picture (run scripts/make_demo_scenes.py first) with the game's name fading in, over a soft
# rising chord; MPEG-1 video and layer II sound in an MPEG program stream (the kind of file old games
# ship), kept small enough to live in the repository.
#
# Run from the repository root: scripts/make_demo_movie.sh
set -eu
out=demo/movie/demo.mpg
mkdir -p "$(dirname "$out")"
font=$(fc-match -f '%{file}' 'DejaVu Serif:bold')
ffmpeg -nostdin -loglevel error -y \
  -loop 1 -framerate 25 -i demo/pics/title.jpg \
  -f lavfi -i "aevalsrc=0.12*(sin(2*PI*220*t)+sin(2*PI*277.2*t)+sin(2*PI*329.6*t))*min(t\,1)*min(1\,(3-t)*2):s=44100:d=3" \
  -filter_complex "[0]scale=1600:1200,zoompan=z='1+0.0025*on':x='iw/2-iw/zoom/2':y='ih/3-ih/zoom/3':d=75:s=320x240:fps=25,\
drawtext=fontfile=$font:text='KALVORET':fontsize=34:fontcolor=white:x=(w-tw)/2:y=150:alpha='min(1,max(0,t-0.8))',\
drawtext=fontfile=$font:text='presents':fontsize=14:fontcolor=0xd0d0ff:x=(w-tw)/2:y=192:alpha='min(1,max(0,t-1.4))',\
fade=in:st=0:d=0.6,format=yuv420p[v]" \
  -map "[v]" -map 1:a -t 3 -c:v mpeg1video -q:v 6 -g 25 -c:a mp2 -b:a 64k -f mpeg "$out"
ls -l "$out"
