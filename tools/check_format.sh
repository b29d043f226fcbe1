#!/usr/bin/env bash
# Fails when a C++ source of the project is not as clang-format (with the repository's
# .clang-format) would write it, naming each such file. The generated font table and the build
# folders are left out. Run by ctest as the test "format"; `clang-format -i FILE` fixes a file.
# Exit status 77 (skipped) when clang-format is not installed, outside CI.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/require.sh
require_tools clang-format

mapfile -d '' files < <(find . \( -path ./build -o -path ./.git \) -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) ! -path ./console/display/font_data.cpp -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ sources found" >&2; exit 1; }

status=0
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1) || status=$?
[ "$status" -eq 0 ] && { echo "format: ${#files[@]} files as clang-format writes them"; exit 0; }
# Each difference is reported as FILE:LINE:COLUMN: error: ...; anything else is shown whole.
unformatted=$(sed -n 's|^\./\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*|\1|p' \
  <<<"$report" | sort -u)
if [ -z "$unformatted" ]; then
  echo "FAIL: clang-format ended with $status:" >&2
  echo "$report" >&2
else
  echo "FAIL: not clang-formatted (clang-format -i FILE fixes it):" >&2
  sed 's/^/  /' <<<"$unformatted" >&2
fi
exit 1
