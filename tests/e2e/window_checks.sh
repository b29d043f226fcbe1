# Sourced by the real-window tests after tools/xvfb.sh: failing with the logs of every run
# (each run keeps its standard error in $work/RUN/stderr.txt) and of the X server, waiting for
# a file the window writes, and comparing pictures pixel for pixel.

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*/stderr.txt "$work"/xvfb.log; do
    if [ -s "$log" ]; then
      echo "--- $log" >&2
      tail -n 20 "$log" >&2
    fi
  done
  exit 1
}

# Waits up to $2 seconds for the file $1 to exist; fails early if zavo ($zavo_pid) has ended.
await_file() {
  local tries=$(($2 * 10))
  while [ ! -e "$1" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "no $(basename "$1") after $2 s"
    if [ -n "$zavo_pid" ] && ! kill -0 "$zavo_pid" 2>/dev/null; then
      fail "zavo ended before $(basename "$1")"
    fi
    sleep 0.1
  done
}

# The picture as raw RGB bytes, for exact comparison.
raw() { convert "$@" -depth 8 rgb:-; }

same_pixels() {
  cmp -s <(raw "$1") <(raw "$2") || fail "$3"
}
