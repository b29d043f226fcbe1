#!/bin/bash
# Kills zavo at random moments while it redraws the desktop over and over, and checks after
# every kill that the colour file still holds the whole scheme, byte for byte.
#   crash_test.sh ZAVO SAMPLES [RUNS]
set -u
zavo=$(realpath "$1")
samples=$2
runs=${3:-200}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/dir"
cp "$samples/zavo.gif" "$work/dir/"
scheme=$' 9 \r\n 1 \r\n'

# Menu titles and a title-bar drag: every one of them redraws, and each redraw rewrites the
# colour file once a window.
{
  echo "wait 4000"
  for _ in $(seq 400); do
    printf 'click 15 8\nclick 80 8\nclick 140 8\nmove 300 110\ndown left\nmove 310 120\n'
    printf 'move 300 110\nup left\n'
  done
} >"$work/events.txt"

killed=0
for run in $(seq "$runs"); do
  printf '%s' "$scheme" >"$work/dir/zavo.dat"
  "$zavo" --headless --speed max --events "$work/events.txt" --dir "$work/dir" \
    >/dev/null 2>&1 </dev/null &
  pid=$!
  sleep "0.$(printf '%03d' $((5 + RANDOM % 145)))"
  if kill -KILL "$pid" 2>/dev/null; then
    wait "$pid" 2>/dev/null
    killed=$((killed + 1))
  else
    wait "$pid" 2>/dev/null
  fi
  if ! cmp -s "$work/dir/zavo.dat" <(printf '%s' "$scheme"); then
    echo "run $run: the colour file was damaged by the kill:"
    od -c "$work/dir/zavo.dat"
    exit 1
  fi
done

# The file the kills left behind starts the program as before.
printf 'wait 4000\nshot desktop.png\n' >"$work/last.txt"
(cd "$work" && "$zavo" --headless --events last.txt --dir dir >/dev/null 2>&1 </dev/null)
status=$?
if [ "$status" != 2 ] || [ ! -s "$work/desktop.png" ]; then
  echo "the program did not start on the colour file the kills left (status $status)"
  exit 1
fi

echo "killed zavo $killed times in $runs runs; the colour file was whole every time"
if [ "$killed" -lt $((runs * 9 / 10)) ]; then
  echo "too few runs were killed while redrawing: the events ran out too soon"
  exit 1
fi
