#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the run need, when any is missing.
# With --check, installs nothing: says which are missing, with exit status 1 when any is.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libpng-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libgif-dev libstb-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  # host programs on a terminal: its emulation, and a pager the tests page with
  libvterm-dev less
  # tests: real-window runs and their clipboard, external encoders, sound checks
  xvfb xauth xdotool xclip x11-apps x11-utils twm xfonts-75dpi xfonts-100dpi openbox imagemagick
  netpbm sox
  # tests and benchmarks: real X input sent and its answer timed (tools/xlatency.cpp)
  libxtst-dev
  # tests: the host programs they start (a Python one-liner, process lists)
  python3 procps
  # benchmarks: the terminals the host-output bench compares with
  stterm tmux vim
  # benchmarks: the conformance of the terminal, vttest's screens against xterm's
  vttest xterm
  # the format check of the sources
  clang-format
  # packaging: the .deb checked by its own tools
  dpkg-dev file lintian
  # fuzzing
  clang libclang-rt-14-dev clang-16 libclang-rt-16-dev
  # the page: its compiler, and the browser its test runs it in
  emscripten node-acorn chromium
)

# One query for the lot: dpkg-query names those it knows, with their state.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  awk '/ install ok installed$/ {print $1}') || true
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "${1:-}" = "--check" ]; then
  echo "setup: missing ${missing[*]}"
  exit 1
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
