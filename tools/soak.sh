#!/usr/bin/env bash
# A long headless session that goes round the whole desktop (host programs at the Command Prompt,
# the text viewer, a script, a colour change, the menus) and samples the process's memory and
# open files as it runs, so that a leak shows as a figure that grows.
#
#   tools/soak.sh ZAVO [ROUNDS [SAMPLES_FILE]]     ROUNDS defaults to 200
set -euo pipefail
zavo=$(realpath "$1")
rounds=${2:-200}
samples=${3:-/dev/stdout}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/samples" "$work/folder"

{
  echo "wait 4000"
  for _ in $(seq "$rounds"); do
    printf 'click 15 8\nwait 300\nclick 50 27\nwait 300\n'
    printf 'type seq 1 200\nkey enter\nwait 200\ntype ls\nkey enter\nwait 200\ntype exit\nkey enter\nwait 300\n'
    printf 'click 15 8\nwait 300\nclick 50 107\nwait 300\ntype NOTES.TXT\nkey enter\nwait 300\n'
    printf 'key down\nkey down\nkey down\nkey esc\nwait 300\n'
    printf 'click 15 8\nwait 300\nclick 50 87\nwait 300\ntype draw\nkey enter\nwait 3000\nkey space\nwait 300\n'
    printf 'click 15 8\nwait 300\nclick 50 67\nwait 300\nkey right\nkey enter\nwait 100\nkey enter\nwait 300\n'
    printf 'click 55 8\nwait 300\nclick 130 8\nwait 300\nmove 300 300\nwait 100\n'
  done
} >"$work/soak.events"

start=$(date +%s)
"$zavo" --headless --dir "$work/folder" --events "$work/soak.events" \
  --transcript "$work/transcript" >"$work/out" 2>"$work/err" &
pid=$!
echo "seconds rss_kb open_files" >"$samples"
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  files=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l || true)
  [ -n "$rss" ] && echo "$(($(date +%s) - start)) $rss $files" >>"$samples"
  sleep 2
done
status=0
wait "$pid" || status=$?
echo "status $status after $(($(date +%s) - start)) s; $(wc -c <"$work/transcript") bytes of transcript" >&2
tail -n 3 "$work/err" >&2
