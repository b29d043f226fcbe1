#!/usr/bin/env bash
# Makes the README's screenshots again: each docs/screens/NAME.events file runs headless in a
# fresh copy of samples/ and saves docs/NAME.png.
# Usage: tools/make_docs_screenshots.sh [ZAVO]   (default: the release build, built first)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ge 1 ]; then
  zavo=$(realpath "$1")
else
  cmake --preset release >/dev/null
  cmake --build --preset release --target zavo >/dev/null
  zavo=$PWD/build/release/zavo
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for events in docs/screens/*.events; do
  name=$(basename "$events" .events)
  rm -rf "$work/folder"
  cp -r samples "$work/folder"
  # demo.events is the README's moving picture, the others its screenshots.
  output=$name.png
  video=()
  if [ "$name" = demo ]; then
    output=demo.gif
    video=(--video demo.gif)
  fi
  status=0
  (cd "$work" && "$zavo" --headless --dir folder --events "$OLDPWD/$events" "${video[@]}" \
    >/dev/null 2>"$work/stderr.txt") || status=$?
  [ "$status" -eq 2 ] || { echo "$events: zavo ended with $status" >&2; cat "$work/stderr.txt" >&2; exit 1; }
  mv "$work/$output" "docs/$output"
  echo "docs/$output"
done
