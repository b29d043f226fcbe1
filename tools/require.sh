# shellcheck shell=bash
# Sourced by the test scripts that need programs beyond the build's: tools/setup.sh installs
# every one of them, so under CI (CI=true) a missing one fails the test; elsewhere the test is
# skipped (exit status 77, which ctest reports as skipped).
#
#   source tools/require.sh
#   require_tools Xvfb xdotool convert
#   [ -s "$file" ] || skip_or_fail "SDL wrote no disk audio"
#   if have_tool lintian; then ...; fi

skip_or_fail() {
  if [ "${CI:-}" = "true" ]; then
    echo "FAIL: $* (tools/setup.sh installs it; under CI it must be there)" >&2
    exit 1
  fi
  echo "skipped: $*"
  exit 77
}

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip_or_fail "$tool is not installed"
  done
}

# For a check that is run only where its tool is: true when the tool is installed, false when
# not -- except under CI, where a missing one fails the test as above.
have_tool() {
  command -v "$1" >/dev/null 2>&1 && return 0
  if [ "${CI:-}" = "true" ]; then
    echo "FAIL: $1 is not installed (tools/setup.sh installs it; under CI it must be there)" >&2
    exit 1
  fi
  return 1
}
