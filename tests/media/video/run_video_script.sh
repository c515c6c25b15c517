#!/usr/bin/env bash
# Runs one video case as a windowed case (tests/e2e/run_window_script.sh)
# from a scratch folder that holds the clips of make_clips.sh beside the
# case's files, so that the script finds them where it runs.
#   run_video_script.sh QUARIX NAME
# The case's input script finds the clips in $CLIPS and the helpers of this
# folder in $VIDEO_TESTS.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
for tool in ffmpeg ffprobe python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "run_video_script: $tool is missing (bash scripts/setup.sh)"
    [ -n "${CI:-}" ] && exit 1
    exit 77
  fi
done
quarix=$1
base=$2
name=$(basename "$base")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/make_clips.sh" "$work" || { echo "the clips could not be made"; exit 1; }
for part in q log input out args wm status; do
  [ -f "$base.$part" ] && cp "$base.$part" "$work/$name.$part"
done
export CLIPS=$work VIDEO_TESTS=$here
# The sound goes to the sound library's null driver, whatever the machine has.
export ALSOFT_DRIVERS=null
"$root/tests/e2e/run_window_script.sh" "$quarix" "$work/$name"
