#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the run need, when any is missing.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libgif-dev libstb-dev
  # host programs on a terminal: its emulation, and a pager the tests page with
  libvterm-dev less
  # tests: real-window runs, external encoders, sound checks
  xvfb xauth xdotool x11-apps imagemagick netpbm sox
  # packaging: the .deb checked by its own tools
  dpkg-dev file lintian
  # fuzzing
  clang libclang-rt-14-dev clang-16 libclang-rt-16-dev
  # the page: its compiler, and the browser its test runs it in
  emscripten node-acorn chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
