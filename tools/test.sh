#!/usr/bin/env bash
# Builds ZAVO and runs every test. With --sanitize, the same with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
# The packages are looked up in one query; setup (apt-get) runs only when one is missing.
bash tools/setup.sh --check >/dev/null || bash tools/setup.sh
# The console's groups in their order, checked before anything is built.
python3 tools/check_groups.py
preset=release
if [ "${1:-}" = "--sanitize" ]; then preset=sanitize; fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
