#!/bin/sh
# Writes the demo game's short movie, demo/movie/demo.mpg: three seconds of a moving 320x240 test pattern over
# a falling tone, MPEG-1 video and layer II sound in an MPEG program stream (the kind of file old games
# ship), kept small enough to live in the repository.
#
# Run from the repository root: scripts/make_demo_movie.sh
set -eu
out=demo/movie/demo.mpg
mkdir -p "$(dirname "$out")"
ffmpeg -nostdin -loglevel error -y \
  -f lavfi -i "testsrc2=s=320x240:r=25:d=3" \
  -f lavfi -i "aevalsrc=0.3*sin(2*PI*(660-120*t)*t):s=44100:d=3" \
  -c:v mpeg1video -q:v 20 -g 50 -c:a mp2 -b:a 64k -f mpeg "$out"
ls -l "$out"
