#!/usr/bin/env bash
# Fails when the program needs a shared library whose name matches the pattern: a group's test
# program links only that group and the groups before it (and the default backend).
set -euo pipefail
program=$1 pattern=$2
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "FAIL: no shared libraries read from $program" >&2; exit 1; }
if grep -E "$pattern" <<<"$needed"; then
  echo "FAIL: $(basename "$program") needs the libraries above" >&2
  exit 1
fi
echo "$(basename "$program") needs: $(tr '\n' ' ' <<<"$needed")"
