#!/usr/bin/env bash
# Builds ZAVO and starts the desktop in run/, a copy of samples/ (made on the first run; pass
# --fresh to start again from the samples). Other options go to zavo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target zavo
if [ "${1:-}" = "--fresh" ]; then
  rm -rf run
  shift
fi
[ -d run ] || cp -r samples run
exec build/release/zavo --dir run "$@"
