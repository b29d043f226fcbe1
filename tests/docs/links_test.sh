#!/usr/bin/env bash
# The README and docs/ as a reader follows them (tools/check_docs.py), and the checker itself
# on small pages that each hold one fault it must name.
set -euo pipefail
source="$(cd "$(dirname "$0")/../.." && pwd)"
check="$source/tools/check_docs.py"
python3 "$check" "$source"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A fixture folder: a README linking to its one page and that page's heading, all sound.
fixture() {
  rm -rf "$work/f" && mkdir -p "$work/f/docs"
  printf '# Top\n\nSee [the page](docs/page.md#a-heading-here) and ![x](docs/page.md).\n' \
    >"$work/f/README.md"
  printf '# Page\n\n## A heading (`here`)\n\nBack to [the README](../README.md#top).\n' \
    >"$work/f/docs/page.md"
}
fixture
python3 "$check" "$work/f" >/dev/null || { echo "FAIL: a sound fixture refused" >&2; exit 1; }

# Each case: a change to the fixture, and the words the checker must say.
expect_fault() {
  local change=$1 words=$2 output
  fixture
  (cd "$work/f" && eval "$change")
  if output=$(python3 "$check" "$work/f" 2>&1); then
    echo "FAIL: accepted after: $change" >&2
    exit 1
  fi
  grep -qF "$words" <<<"$output" || { echo "FAIL: '$words' not in: $output" >&2; exit 1; }
}
expect_fault 'echo "[gone](docs/gone.md)" >>README.md' "docs/gone.md leads to no file"
expect_fault 'echo "[no](page.md#nowhere)" >>docs/page.md' "leads to no heading of page.md"
expect_fault 'echo "# Other" >docs/other.md' "README.md: no link to docs/other.md"
expect_fault 'seq 200 >>README.md' "not under 200"
# A link inside a fenced code block is an example, not a link.
fixture
printf '```\n[x](nothing.md)\n```\n' >>"$work/f/README.md"
python3 "$check" "$work/f" >/dev/null || { echo "FAIL: a link in a code block followed" >&2; exit 1; }
echo "docs.links: the checker names each fault"
