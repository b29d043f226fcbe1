#!/usr/bin/env bash
# cmake --install into a temporary prefix; the installed zavo makes a working folder with
# --init and runs a headless session there; started in a folder without zavo.dat and an empty
# XDG_DATA_HOME it makes its own working folder once, says so once, and runs in it.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.txt; do [ -s "$f" ] && { echo "--- $f" >&2; tail -n 5 "$f" >&2; }; done
  exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.txt"
for f in bin/zavo share/zavo/samples/zavo.dat share/zavo/samples/zavo.gif \
  share/zavo/samples/hello.run share/man/man6/zavo.6.gz share/applications/zavo.desktop \
  share/icons/hicolor/48x48/apps/zavo.png share/icons/hicolor/256x256/apps/zavo.png \
  share/doc/zavo/FONT-LICENSE share/doc/zavo/copyright; do
  [ -f "$prefix/$f" ] || fail "no $f in the installed tree"
done
[ -x "$prefix/bin/zavo" ] || fail "bin/zavo is not a program"
# The libav films' plugin, found from the installed program under any prefix.
plugin=$(find "$prefix" -name zavo-av.so -path '*/lib*/zavo/*')
[ -n "$plugin" ] || fail "no lib/zavo/zavo-av.so in the installed tree"
zcat "$prefix/share/man/man6/zavo.6.gz" | grep -q '^\.SH EXIT STATUS' || fail "the man page has no EXIT STATUS"

# No home of the test machine's user is touched: every folder the program may use is here.
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
zavo="$prefix/bin/zavo"
printf 'wait 4000\nclick 15 8\nwait 500\nshot %s/menu.png\n' "$work" >"$work/events"

"$zavo" --init "$work/folder" 2>"$work/init.txt" || fail "--init failed"
cmp -s "$work/folder/zavo.dat" "$prefix/share/zavo/samples/zavo.dat" || fail "--init copied no zavo.dat"
status=0
"$zavo" --init "$work/folder" 2>"$work/again.txt" || status=$?
[ "$status" -eq 1 ] && grep -q "already a working folder" "$work/again.txt" ||
  fail "--init over a working folder ended with $status"

status=0
"$zavo" --headless --dir "$work/folder" --events "$work/events" --transcript "$work/t1" \
  2>"$work/run.txt" || status=$?
[ "$status" -eq 2 ] || fail "the session in the --init folder ended with $status"
head -c 12 "$work/t1" | grep -q '^Starting...' || fail "no start-up in the transcript"
status=0
"$zavo" --headless --dir "$work/folder" --events "$work/events" --video "$work/film.mkv" \
  2>"$work/film.txt" || status=$?
[ "$status" -eq 2 ] && [ -s "$work/film.mkv" ] || fail "the installed zavo made no .mkv ($status)"
[ -s "$work/menu.png" ] || fail "no screenshot"

# First start: no zavo.dat here, nothing in XDG_DATA_HOME.
mkdir -p "$work/elsewhere"
for run in first second; do
  status=0
  (cd "$work/elsewhere" && "$zavo" --headless --events "$work/events" --transcript "$work/t-$run") \
    2>"$work/$run.txt" || status=$?
  [ "$status" -eq 2 ] || fail "the $run start ended with $status"
  cmp -s "$work/t1" "$work/t-$run" || fail "the $run start did not run the same session"
done
grep -q "made your working folder $XDG_DATA_HOME/zavo" "$work/first.txt" ||
  fail "the first start did not say where it made the working folder"
[ ! -s "$work/second.txt" ] || fail "the second start said something: $(cat "$work/second.txt")"
[ -f "$XDG_DATA_HOME/zavo/zavo.dat" ] || fail "no working folder in XDG_DATA_HOME"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the first start wrote into the current folder"
echo "install test passed"
