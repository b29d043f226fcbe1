#!/usr/bin/env bash
# The Debian package: built with CPack, checked with lintian (where installed), installed with
# dpkg -i, run, removed with dpkg -r, leaving nothing behind.
# Usage: deb_test.sh BUILD_DIR [SANITIZE]
# Exit status 77 (skipped) without dpkg or without root (or sudo without a password), both
# outside CI only, or when a zavo package is installed already (the test must not replace the
# machine's own).
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
build=$(realpath "$1")
sanitize=${2:-OFF}
source "$(dirname "$0")/../../tools/require.sh"
require_tools dpkg dpkg-deb
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || skip_or_fail "dpkg -i needs root (or sudo without a password)"
  sudo="sudo -n"
fi
if dpkg-query -W -f='${Status}' zavo 2>/dev/null | grep -q "install ok installed"; then
  echo "skipped: a zavo package is installed already"
  exit 77
fi
work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then $sudo dpkg -r zavo >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.txt; do [ -s "$f" ] && { echo "--- $f" >&2; tail -n 10 "$f" >&2; }; done
  exit 1
}

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package") \
  >"$work/cpack.txt" 2>&1 || fail "cpack failed"
deb=$(ls "$work"/package/zavo_*.deb)
dpkg-deb -c "$deb" >"$work/contents.txt"
for f in ./usr/bin/zavo ./usr/share/zavo/samples/zavo.dat ./usr/share/man/man6/zavo.6.gz \
  ./usr/share/applications/zavo.desktop ./usr/share/icons/hicolor/48x48/apps/zavo.png \
  ./usr/share/doc/zavo/copyright; do
  grep -q " $f\$" "$work/contents.txt" || fail "the package has no $f"
done
grep -q " ./usr/lib/.*zavo/zavo-av.so\$" "$work/contents.txt" || fail "the package has no film plugin"
# The long description is wrapped text: a continuation line with more than one leading blank
# would be shown verbatim, as a preformatted line.
dpkg-deb -f "$deb" Description | tail -n +2 | grep -q '^  ' && fail "a verbatim line in the description"
# A sanitizer build links its runtime into the program, which lintian rightly objects to.
if [ "$sanitize" != "ON" ] && have_tool lintian; then
  lintian --pedantic --fail-on error,warning,pedantic "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian"
fi

$sudo dpkg -i "$deb" >"$work/dpkg-i.txt" 2>&1 || fail "dpkg -i"
installed=1
[ -x /usr/bin/zavo ] || fail "no /usr/bin/zavo"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
/usr/bin/zavo --init "$work/folder" 2>"$work/init.txt" || fail "the installed zavo --init"
printf 'wait 4000\nclick 15 8\nwait 500\nshot %s/menu.png\n' "$work" >"$work/events"
status=0
/usr/bin/zavo --headless --dir "$work/folder" --events "$work/events" 2>"$work/run.txt" || status=$?
[ "$status" -eq 2 ] && [ -s "$work/menu.png" ] || fail "the installed zavo ran with status $status"
status=0
/usr/bin/zavo --headless --dir "$work/folder" --events "$work/events" --video "$work/film.mkv" \
  2>"$work/film.txt" || status=$?
[ "$status" -eq 2 ] && [ -s "$work/film.mkv" ] || fail "the installed zavo made no .mkv ($status)"

$sudo dpkg -r zavo >"$work/dpkg-r.txt" 2>&1 || fail "dpkg -r"
installed=0
dpkg-query -W -f='${Status}' zavo 2>/dev/null | grep -q "install ok installed" &&
  fail "zavo is still installed"
for f in /usr/bin/zavo /usr/lib/*/zavo /usr/share/zavo /usr/share/doc/zavo /usr/share/man/man6/zavo.6.gz \
  /usr/share/applications/zavo.desktop /usr/share/icons/hicolor/48x48/apps/zavo.png; do
  [ ! -e "$f" ] || fail "$f is left after dpkg -r"
done
echo "deb test passed"
