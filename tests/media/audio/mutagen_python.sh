#!/usr/bin/env bash
# Prints a Python that has mutagen (Debian's python3-mutagen serves the
# system's Python, which a python3 earlier on PATH may not be); fails when
# there is none.
for python in python3 /usr/bin/python3; do
  if "$python" -c "import mutagen" 2>/dev/null; then
    command -v "$python"
    exit 0
  fi
done
exit 1
