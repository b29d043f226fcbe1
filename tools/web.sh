#!/usr/bin/env bash
# Builds the web page, build/web/zavo.html: one self-contained file (program, page and samples)
# that runs ZAVO in a browser. Open it directly; docs/web.md says what differs there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# The optimiser of Debian's emscripten runs on node and needs acorn, which Debian keeps here.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S console/backends/web -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/web
echo "web: build/web/zavo.html"
