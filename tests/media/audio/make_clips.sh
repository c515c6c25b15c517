#!/usr/bin/env bash
# Makes the clips the audio cases play, in the folder given: tones of known
# frequency, level and length in each format, a long quiet file, and bad
# files (empty, cut short, noise, an unknown format), and an audio CD image.
#   make_clips.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$1"
tone() { sox -q -n -r 44100 -c "$3" -b 16 "$1" synth "$4" sine "$2" vol 0.5; }
tone tone440.wav 440 2 1
tone tone660.wav 660 2 5
tone mono330.wav 330 1 1
tone tone880.wav 880 2 0.5
tone tone12k.wav 12000 2 1
for format in mp3 ogg flac; do ffmpeg -v error -y -i tone440.wav "tone440.$format"; done
ffmpeg -v error -y -i tone440.wav -c:a aac -b:a 128k tone440.m4a
cp tone440.m4a TONE440.M4A
# 70 s, so that frames × 1000 outgrows 32 bits (past 48.7 s at 44.1 kHz).
sox -q -n -r 44100 -c 2 -b 16 long.flac synth 70 sine 220 vol 0.01
: > empty.mp3
head -c 2000 tone440.mp3 > cut.mp3
# Noise from a fixed seed: random bytes now and then probe as some
# other container, and the case's line would change from run to run.
python3 -c 'import random, sys; r = random.Random(7); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(30000)))' > noise.ogg
echo "not a sound" > words.xyz
# Playlists: each form, one inside another, a relative entry from a
# sub-folder, one that lists itself and one that lists nothing.
printf '#EXTM3U\n#EXTINF:1,Tone\ntone440.wav\ntone880.wav\n' > list.m3u
printf '[playlist]\nFile1=tone880.wav\nTitle1=High\nNumberOfEntries=1\n' > list.pls
printf '<ASX version="3.0">\n <Entry><Ref HREF = "list.pls"/></Entry>\n</ASX>\n' > outer.asx
mkdir -p lists
printf '../mono330.wav\n' > lists/inner.m3u
printf 'self.m3u\n' > self.m3u
printf '[playlist]\nNumberOfEntries=0\n' > none.pls
# Tags and pictures (written with mutagen), and Windows Media headers.
ffmpeg -v error -y -i tone660.wav -b:a 128k tagged.mp3
ffmpeg -v error -y -i tone440.wav -b:a 128k gif.mp3
ffmpeg -v error -y -i tone880.wav -b:a 128k short.mp3
cp tone440.m4a covers.m4a
"$("$here/mutagen_python.sh")" "$here/make_tagged.py" .
# An audio CD image: two tracks (1 s of 440 Hz, 0.6 s of 660 Hz, whole
# sectors of 588 frames) of raw 16-bit little-endian stereo at 44.1 kHz,
# and damaged forms: an image cut inside its first track, a cue sheet whose
# image is missing, one that is no cue sheet, one of a data track only.
raw() { sox -q -n -r 44100 -c 2 -b 16 -e signed-integer -L -t raw "$1" synth "$3" sine "$2" vol 0.5; }
raw track1.raw 440 1
raw track2.raw 660 0.6
cat track1.raw track2.raw > disc.bin
rm track1.raw track2.raw
cue() {
  local sheet=$1 image=$2
  shift 2
  printf 'FILE "%s" BINARY\n' "$image" > "$sheet"
  printf '  TRACK %s\n    INDEX 01 %s\n' "$@" >> "$sheet"
}
cue disc.cue disc.bin "01 AUDIO" 00:00:00 "02 AUDIO" 00:01:00
head -c 100000 disc.bin > cut.bin
cue cut.cue cut.bin "01 AUDIO" 00:00:00 "02 AUDIO" 00:01:00
cue gone.cue gone.bin "01 AUDIO" 00:00:00
printf 'this is no cue sheet\n' > words.cue
head -c $((2352 * 8)) /dev/zero > data.bin
cue data.cue data.bin "01 MODE1/2352" 00:00:00
