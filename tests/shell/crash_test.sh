#!/bin/bash
# Kills zavo at random moments while it saves new colour schemes and redraws the desktop over
# and over, and checks after every kill that the colour file still holds a whole scheme, byte
# for byte, and that nothing of the user's beside it was touched: a folder or a file named
# zavo.$$$, and a zavo.dat that is a link to the user's own scheme file. Then the built program
# on a full file system (where this run may mount one) and on a read-only colour file.
#   crash_test.sh ZAVO SAMPLES [RUNS]
set -u
zavo=$(realpath "$1")
samples=$2
runs=${3:-200}

work=$(mktemp -d)
small=
cleanup() {
  if [ -n "$small" ]; then umount "$small" 2>/dev/null; fi
  chattr -i "$work/ro/zavo.dat" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
scheme=$' 9 \r\n 1 \r\n'
# A whole scheme, with a dot after it to keep the file's last line end through $(...).
whole=$'^ ([0-9]|1[0-5]) \r\n ([0-9]|1[0-5]) \r\n[.]$'

# The colour dialog with a different pair of colours each time (each save rewrites the file),
# menu titles and a title-bar drag (each redraw reloads the file and finds it unchanged).
{
  echo "wait 4000"
  for i in $(seq 400); do
    printf 'click 15 8\nclick 50 67\n'
    for _ in $(seq $((i % 16))); do echo "key right"; done
    echo "key enter"
    for _ in $(seq $(((i * 7 + 3) % 16))); do echo "key right"; done
    echo "key enter"
    printf 'click 80 8\nclick 140 8\nmove 300 110\ndown left\nmove 310 120\nmove 300 110\nup left\n'
  done
} >"$work/events.txt"

# Each run lays the folder out one of four ways; the scheme lives in zavo.dat or, for the
# link, in schemes/mine.dat.
layout() {
  rm -rf "$work/dir"
  mkdir "$work/dir"
  cp "$samples/zavo.gif" "$work/dir/"
  case $1 in
    0) printf '%s' "$scheme" >"$work/dir/zavo.dat" ;;
    1)
      printf '%s' "$scheme" >"$work/dir/zavo.dat"
      mkdir "$work/dir/zavo.\$\$\$"
      echo kept >"$work/dir/zavo.\$\$\$/inside.txt"
      ;;
    2)
      printf '%s' "$scheme" >"$work/dir/zavo.dat"
      echo "the user's own" >"$work/dir/zavo.\$\$\$"
      ;;
    3)
      mkdir "$work/dir/schemes"
      printf '%s' "$scheme" >"$work/dir/schemes/mine.dat"
      ln -s schemes/mine.dat "$work/dir/zavo.dat"
      ;;
  esac
}

# The user's things as the layout made them, and the scheme whole.
check() {
  local run=$1 kind=$2 file="$work/dir/zavo.dat"
  if [ "$kind" = 3 ]; then
    file="$work/dir/schemes/mine.dat"
    if [ "$(readlink "$work/dir/zavo.dat")" != schemes/mine.dat ]; then
      echo "run $run: the link zavo.dat was replaced"
      exit 1
    fi
  fi
  if ! [[ "$(cat "$file"; echo .)" =~ $whole ]]; then
    echo "run $run (layout $kind): the colour file was damaged by the kill:"
    od -c "$file"
    exit 1
  fi
  if [ "$kind" = 1 ] && [ "$(cat "$work/dir/zavo.\$\$\$/inside.txt" 2>&1)" != kept ]; then
    echo "run $run: the folder zavo.\$\$\$ was touched"
    exit 1
  fi
  if [ "$kind" = 2 ] && [ "$(cat "$work/dir/zavo.\$\$\$" 2>&1)" != "the user's own" ]; then
    echo "run $run: the user's zavo.\$\$\$ was touched"
    exit 1
  fi
}

killed=0
leftovers=0
for run in $(seq "$runs"); do
  kind=$((run % 4))
  layout "$kind"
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
  check "$run" "$kind"
  # A kill between the creation of the new file and its rename leaves that file behind.
  leftovers=$((leftovers + $(find "$work/dir" -name '.*.dat.*' | wc -l)))
done

# The file the kills left behind starts the program as before.
printf 'wait 4000\nshot desktop.png\n' >"$work/last.txt"
(cd "$work" && "$zavo" --headless --events last.txt --dir dir >/dev/null 2>&1 </dev/null)
status=$?
if [ "$status" != 2 ] || [ ! -s "$work/desktop.png" ]; then
  echo "the program did not start on the colour file the kills left (status $status)"
  exit 1
fi

echo "killed zavo $killed times in $runs runs; the colour file was whole every time" \
  "($leftovers unfinished replacements left behind)"
if [ "$killed" -lt $((runs * 9 / 10)) ]; then
  echo "too few runs were killed while redrawing: the events ran out too soon"
  exit 1
fi

# Saves that fail: an error screen, the old scheme whole, nothing left beside it.
save=$'wait 4000\nclick 15 8\nclick 50 67\nkey right\nkey enter\nkey right\nkey enter\nkey a\n'
save+=$'click 15 8\nclick 20 107\ntype zavo.dat\nkey enter\nkey esc\n'
failedSave() {
  local folder=$1 what=$2
  printf '%s' "$save" >"$work/save.txt"
  "$zavo" --headless --events "$work/save.txt" --transcript "$work/save-transcript.txt" \
    --dir "$folder" >/dev/null 2>&1 </dev/null
  status=$?
  if ! cmp -s "$folder/zavo.dat" <(printf '%s' "$scheme"); then
    echo "$what: the old colour file was not kept whole:"
    od -c "$folder/zavo.dat"
    exit 1
  fi
  if [ -n "$(find "$folder" -name '.*.dat.*')" ]; then
    echo "$what: an unfinished replacement was left behind"
    exit 1
  fi
  if [ "$(grep -c 'ZAVO Has Encountered An Error' "$work/save-transcript.txt")" != 1 ]; then
    echo "$what: not exactly one error screen:"
    cat "$work/save-transcript.txt"
    exit 1
  fi
}

small="$work/small"
mkdir "$small"
if mount -t tmpfs -o size=64k tmpfs "$small" 2>/dev/null; then
  cp "$samples/zavo.gif" "$small/"
  printf '%s' "$scheme" >"$small/zavo.dat"
  dd if=/dev/zero of="$small/filler" bs=4096 2>/dev/null
  failedSave "$small" "a full file system"
  # After the failed save the desktop and the viewer still worked, on the old scheme.
  if [ "$status" != 2 ]; then
    echo "a full file system: the session did not survive the failed save (status $status)"
    exit 1
  fi
  umount "$small"
  echo "a full file system: Disk full, the old colour file whole, the session went on"
else
  echo "a full file system: skipped (mounting a small tmpfs needs privileges)"
fi
small=

mkdir "$work/ro"
cp "$samples/zavo.gif" "$work/ro/"
printf '%s' "$scheme" >"$work/ro/zavo.dat"
chmod a-w "$work/ro/zavo.dat"
if [ -w "$work/ro/zavo.dat" ]; then chattr +i "$work/ro/zavo.dat" 2>/dev/null; fi
if [ ! -w "$work/ro/zavo.dat" ]; then
  failedSave "$work/ro" "a read-only colour file"
  # The first redraw is refused already, as a plain write would be, and so is the recovery's.
  if [ "$status" != 1 ] || ! grep -q 'Permission denied' "$work/save-transcript.txt"; then
    echo "a read-only colour file: not refused with Permission denied (status $status)"
    exit 1
  fi
  echo "a read-only colour file: Permission denied, the file as it was"
else
  echo "a read-only colour file: skipped (this run writes through read-only files)"
fi
