#!/usr/bin/env bash
# The web page against the native program: builds build/web/zavo.html, runs the same events
# file headless natively and in headless Chromium, and compares the screenshots pixel for pixel
# (after start-up, the File menu open, a Scripter drawing in mode 13, the text viewer in mode 0,
# the Command Prompt's answer to a host program, a long TYPE there and the wheel paging back
# through what it scrolled off); then uses the page as a person does: a colour scheme chosen and
# a folder made (another by a pasted line), the place in the history shown while the wheel pages
# back, the page reloaded, both still there, an F12 screenshot, File > Exit (web_page_test.js).
#
# Usage: web_page_test.sh ZAVO SOURCE
# Exit status 77 (skipped) when emscripten, node or Chromium is missing outside CI.
set -euo pipefail

zavo=$(realpath "$1")
source=$(realpath "$2")
here="$source/tests/e2e"

source "$source/tools/require.sh"
require_tools emcmake node chromium convert

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "--- building the page"
# Its own build folder: the page test may run while another build uses build/web.
build="$work/build"
(cd "$source" && NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" \
  emcmake cmake -S console/backends/web -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  >"$work/configure.log" 2>&1 && \
  NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" cmake --build "$build" \
  >"$work/build.log" 2>&1) || { tail -n 30 "$work"/*.log >&2; fail "the page does not build"; }
page="$build/zavo.html"
[ -s "$page" ] || fail "no zavo.html"

# One run through the desktop. "ls" is a host program: with no PATH natively, and with no host
# at all in the browser, the Command Prompt answers "Bad command or file name" in both.
cat >"$work/events.txt" <<'EVENTS'
wait 4000
move 600 400
shot desktop.png
click 15 8
shot file-menu.png
click 40 87
type draw
key enter
wait 3000
shot scripter.png
key space
wait 500
click 15 8
click 40 107
type NOTES.TXT
key enter
wait 1000
shot viewer.png
key esc
wait 500
click 15 8
click 40 27
type ls
key enter
wait 500
shot prompt.png
type type NOTES.TXT
key enter
wait 500
shot typed.png
wheel 2
shot wheel.png
type exit
key enter
wait 500
click 15 8
click 20 127
EVENTS

echo "--- native headless run"
mkdir "$work/native" "$work/page"
cp -r "$source/samples" "$work/native-folder"
(cd "$work/native" && PATH=/nonexistent "$zavo" --headless --events "$work/events.txt" \
  --dir "$work/native-folder" >"$work/native.log" 2>&1) && native_status=0 || native_status=$?
[ "$native_status" -eq 0 ] || fail "the native run ended with status $native_status"

echo "--- the page with the same events"
node "$here/web_page_test.js" run "$page" "$work/events.txt" "$work/page"
[ "$(cat "$work/page/exit-status")" = "$native_status" ] ||
  fail "the page ended with status $(cat "$work/page/exit-status"), natively $native_status"

raw() { convert "$1" -depth 8 rgb:-; }
for shot in desktop file-menu scripter viewer prompt typed wheel; do
  [ -s "$work/page/$shot.png" ] || fail "the page gave no $shot.png"
  size_native=$(convert "$work/native/$shot.png" -format '%wx%h' info:)
  size_page=$(convert "$work/page/$shot.png" -format '%wx%h' info:)
  [ "$size_native" = "$size_page" ] || fail "$shot.png is $size_page on the page, $size_native natively"
  cmp -s <(raw "$work/native/$shot.png") <(raw "$work/page/$shot.png") ||
    fail "$shot.png differs between the page and the native run"
  echo "same pixels: $shot.png ($size_page)"
done
[ "$(convert "$work/page/scripter.png" -format '%wx%h' info:)" = "320x200" ] ||
  fail "the Scripter drawing is not on the 320x200 screen"
[ "$(convert "$work/page/viewer.png" -format '%wx%h' info:)" = "640x400" ] ||
  fail "the text viewer is not on the 640x400 text screen"
cmp -s <(raw "$work/native/typed.png") <(raw "$work/native/wheel.png") &&
  fail "the wheel at the Command Prompt did not page back through what TYPE scrolled off"

echo "--- native reference for the kept colour scheme"
cp -r "$source/samples" "$work/kept-folder"
cat >"$work/choose.txt" <<'EVENTS'
wait 4000
click 15 8
click 50 67
key right
key right
key right
key right
key enter
key right
key right
key enter
wait 1000
EVENTS
printf 'wait 4000\nshot kept.png\n' >"$work/after.txt"
(cd "$work/native" && "$zavo" --headless --events "$work/choose.txt" --dir "$work/kept-folder" \
  >/dev/null 2>&1) || true
(cd "$work/native" && "$zavo" --headless --events "$work/after.txt" --dir "$work/kept-folder" \
  >/dev/null 2>&1) || true
[ -s "$work/native/kept.png" ] || fail "no native kept.png"
cmp -s <(raw "$work/native/desktop.png") <(raw "$work/native/kept.png") &&
  fail "the chosen colour scheme does not change the desktop"

echo "--- the page as a person uses it"
mkdir "$work/downloads"
node "$here/web_page_test.js" desktop "$page" "$work/native/desktop.png" "$work/native/kept.png" \
  "$work/downloads"
cmp -s <(raw "$work/native/kept.png") <(raw "$work/downloads/zavo0001.png") ||
  fail "the F12 screenshot is not the desktop shown"
echo "same pixels: the F12 download and the native desktop"
echo "web page test passed"
