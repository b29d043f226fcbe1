#!/usr/bin/env bash
# The events files that make the README's pictures still run as they did: each ends with its
# events run out (status 2) and writes its picture, and the moving picture's session runs a host
# program in colour at the Command Prompt.
# Usage: screens_test.sh ZAVO
set -euo pipefail
zavo=$(realpath "$1")
source="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for events in "$source"/docs/screens/*.events; do
  name=$(basename "$events" .events)
  rm -rf "$work/folder" "$work"/*.png "$work"/*.gif
  cp -r "$source/samples" "$work/folder"
  output=$name.png
  extra=()
  if [ "$name" = demo ]; then
    output=demo.gif
    extra=(--video demo.gif --transcript transcript.txt)
  fi
  status=0
  (cd "$work" && "$zavo" --headless --dir folder --events "$events" "${extra[@]}" \
    >/dev/null 2>stderr.txt) || status=$?
  [ "$status" -eq 2 ] || fail "$name.events ended with $status: $(cat "$work/stderr.txt")"
  [ -s "$work/$output" ] || fail "$name.events wrote no $output"
done
# The demo's transcript: the host program's colour lines, and enough after them to page back.
grep -qF 'colour 6' "$work/transcript.txt" || fail "the demo's host program printed no colours"
grep -qx '40' "$work/transcript.txt" || fail "the demo's host program printed no history to page"
grep -qF $'\e[1;36m' "$work/transcript.txt" || fail "the demo's host program printed no colour"
echo "docs.screens: every events file of docs/screens runs, the demo's with its host program"
