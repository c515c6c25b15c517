#!/usr/bin/env bash
# Runs the engine with a window on one audio case and checks its log and,
# when the case has one, what it played.
#   run_audio_script.sh QUARIX NAME
# Files of a case, side by side:
#   NAME.q       the script; it runs from a scratch folder holding the
#                clips of make_clips.sh, and ends itself (system.quit())
#   NAME.log     the log without its first line and the renderer's lines
#   NAME.expect  the segments of sound the output must hold
#                (wave_segments.py); absent: not checked
#   NAME.check   bash run in the scratch folder after the engine (its log
#                is "log" there); it fails the case by failing
#   NAME.conf    present: the sound library gets no configuration file, so
#                it picks its driver as on a user's machine (the case is
#                skipped where a sound card or server is present)
# Sound goes to the sound library's wave-file output, set up by a
# configuration file in the scratch folder.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
if [ "${1:-}" != "--inner" ]; then
  for tool in sox ffmpeg ffprobe python3 Xvfb; do
    if ! command -v "$tool" >/dev/null; then
      echo "run_audio_script: $tool is missing (bash scripts/setup.sh)"
      [ -n "${CI:-}" ] && exit 1
      exit 77
    fi
  done
  if ! "$here/mutagen_python.sh" >/dev/null; then
    echo "run_audio_script: python3-mutagen is missing (bash scripts/setup.sh)"
    [ -n "${CI:-}" ] && exit 1
    exit 77
  fi
  exec "$root/scripts/with-display.sh" "$0" --inner "$@"
fi
shift
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
quarix=$1
base=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" XDG_CACHE_HOME="$work/.cache"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
"$here/make_clips.sh" "$work" || { echo "the clips could not be made"; exit 1; }

unset ALSOFT_DRIVERS
if [ -f "$base.conf" ]; then
  if [ -s /proc/asound/cards ] && ! grep -q "no soundcards" /proc/asound/cards; then
    echo "run_audio_script: this machine has a sound card; the case is for machines without one"
    exit 77
  fi
  export ALSOFT_CONF=/dev/null
else
  cat > "$work/alsoft.conf" <<CONF
[general]
drivers = wave
frequency = 44100
channels = stereo
sample-type = int16
hrtf = false
[wave]
file = $work/out.wav
CONF
  export ALSOFT_CONF=$work/alsoft.conf
fi

# The engine works in the script's folder: the script sits beside the clips.
cp "$base.q" "$work/case.q"
status=0
(cd "$work" && exec timeout 60 "$quarix" --renderer=auto "--output=$work/log" "$work/case.q") \
  >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
failed=0
[ "$status" = 0 ] || { echo "exit status $status"; failed=1; }
touch "$work/log"
# As the windowed cases read them: a failed connection's milliseconds are @MS@.
tail -n +2 "$work/log" | grep -v -E '^info: (OpenGL |GLEW )' |
  sed -E 's/ after [0-9]+ ms: / after @MS@ ms: /' > "$work/actual"
if ! diff -u "$base.log" "$work/actual"; then
  echo "log differs (- expected, + actual)"
  failed=1
fi
if [ -f "$base.expect" ]; then
  if [ ! -s "$work/out.wav" ]; then
    echo "nothing was played to the wave output"
    failed=1
  elif ! python3 "$here/wave_segments.py" "$work/out.wav" "$base.expect"; then
    echo "the output differs from $base.expect"
    failed=1
  fi
fi
if [ -f "$base.check" ] && ! (cd "$work" && bash "$base.check"); then
  echo "$base.check failed"
  failed=1
fi
if [ $failed -ne 0 ]; then
  echo "--- stderr:"; cat "$work/stderr"
fi
exit $failed
