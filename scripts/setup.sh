#!/usr/bin/env bash
# Installs the Debian packages that building and testing Quarix need.
# Runs as root on Debian 12; packages already installed are skipped.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  libgc-dev llvm-19-dev llvm-19 libzstd-dev lld
  antlr3 libantlr3c-dev default-jre-headless
  zlib1g-dev libbz2-dev
  googletest libgtest-dev
  libjsoncpp-dev libsqlite3-dev
  libglm-dev tzdata libffi-dev
  libpython3.11-testsuite locales
  libpng-dev libjpeg62-turbo-dev libjpeg-turbo-progs pngcheck netpbm
  libcurl4-openssl-dev bzip2 python3 curl xdg-utils socat b3sum
  libx11-dev libxext-dev libxfixes-dev libxrandr-dev libxss-dev libxtst-dev libxi-dev
  xvfb xdotool x11-utils x11-apps x11-xserver-utils openbox xauth libgl1-mesa-dri xclip
  libgl-dev libglx-dev libglew-dev libglu1-mesa-dev mesa-utils
  libexpat1-dev libsmf-dev sqlite3 expat libxml2-utils midicsv python3-mido iso-codes
  binutils-mingw-w64 pev libcups2-dev cups libgtk-3-0
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libopenal-dev
  libsoundtouch-dev libkissfft-dev libtag1-dev libcdio-dev sox ffmpeg python3-mutagen
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra
  # Video and webcam: the picture scaler, V4L2 and its format converter.
  libswscale-dev libv4l-dev v4l-utils
  # Web pages: the web engine, whose headers give the page host its types;
  # it is loaded on first use.
  libwebkit2gtk-4.1-dev
  # GIF pictures, and MD5 digests (libcrypto).
  libgif-dev libssl-dev
)

# 3-D models of other formats: the import library, and its command-line
# tool, whose counts the import tests compare with.
packages+=(libassimp-dev assimp-utils)

# Extra package sets, asked for by name: `setup.sh bench`.
for extra in "$@"; do
  case "$extra" in
    bench) packages+=(lua5.4 luajit imagemagick love) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "setup.sh: unknown package set '$extra'" >&2; exit 2 ;;
  esac
done

# The models bench's second peer (bench/models/run).
for extra in "$@"; do
  if [ "$extra" = bench ]; then packages+=(godot3); fi
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
else
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# One test runs under a German locale to show that numbers keep their point.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi
