#!/usr/bin/env bash
# Makes the clips the video cases play, in the folder given: three seconds
# of 64x48 pictures at 25 frames a second, one solid colour a second
# (0x80FF40, 0x2040C0, 0xE03090) with the bottom-right quarter black (which
# shows how a picture is turned), and a 440 Hz tone, in each container the
# players open; a picture that changes at every frame; and bad files (empty, cut short, noise, a codec nobody
# decodes, no pictures, no frames, pictures too large).
#   make_clips.sh FOLDER
set -euo pipefail
cd "$1"
pictures='color=c=0x80FF40:s=64x48:r=25:d=1[a];color=c=0x2040C0:s=64x48:r=25:d=1[b];color=c=0xE03090:s=64x48:r=25:d=1[c];[a][b][c]concat=n=3,drawbox=x=32:y=24:w=32:h=24:color=black:t=fill,format=yuv420p'
tone='sine=frequency=440:duration=3:sample_rate=44100'
make() { ffmpeg -v error -y -filter_complex "$pictures" -f lavfi -i "$tone" -shortest "$@"; }
make -c:v mpeg4 -q:v 2 -c:a pcm_s16le clip.avi
make -c:v wmv2 -q:v 2 -c:a wmav2 clip.wmv
make -c:v libx264 -crf 12 -c:a aac clip.mov
make -c:v libx264 -crf 12 -c:a aac clip.mp4
make -c:v libx264 -crf 12 -an -f mp4 clip.m4v
ffmpeg -v error -y -filter_complex "$pictures" -c:v wmv2 -q:v 2 silent.wmv
cp clip.mp4 CLIP.MP4
cp clip.mp4 clip.mp4.old
cp clip.mp4 clip
# A picture that changes at every frame.
ffmpeg -v error -y -f lavfi -i testsrc2=s=64x48:r=25:d=2 -c:v mpeg4 -q:v 2 moving.avi
# Bad files.
: > empty.mp4
head -c 3000 clip.mp4 > cut.mp4
python3 -c 'import random, sys; r = random.Random(7); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(30000)))' > noise.avi
echo "not a movie" > words.mov
ffmpeg -v error -y -f lavfi -i "$tone" -c:a aac sound.mp4
# A codec of a name no decoder answers to.
python3 -c 'import sys; d = open("clip.avi", "rb").read(); sys.stdout.buffer.write(d.replace(b"FMP4", b"QXZ9"))' > unknown.avi
ffmpeg -v error -y -f lavfi -i color=c=red:s=64x48:r=25:d=1 -frames:v 0 -c:v mpeg4 zero.avi
ffmpeg -v error -y -f lavfi -i color=c=red:s=8200x16:r=25:d=0.2 -c:v mjpeg huge.avi
