#!/usr/bin/env bash
# Runs one webcam case as a windowed case (tests/e2e/run_window_script.sh)
# on the engine's test capture devices (QUARIX_CAPTURE=test: see
# src/media/webcam/test_capture.h), with the colour names of the video
# cases' helper in $VIDEO_TESTS.
#   run_webcam_script.sh QUARIX NAME
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
export QUARIX_CAPTURE=test VIDEO_TESTS=$root/tests/media/video
exec "$root/tests/e2e/run_window_script.sh" "$1" "$2"
