#!/usr/bin/env python3
"""Checks the README and the pages of docs/ as a reader meets them: every relative link and
picture leads to a file that is there (and to a heading of it, for a link with #), every page
of docs/ is linked from the README, and the README stays short enough to read in five minutes.
Usage: check_docs.py [ROOT]   (default: the repository the script is in). Names each problem
and exits 1 when there is one."""
import pathlib
import re
import sys

MAX_README_LINES = 200
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def slug(heading):
    """The anchor a heading gets: lower case, punctuation dropped, blanks as hyphens."""
    text = heading.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def prose_lines(path):
    """The lines outside fenced code blocks, with their numbers."""
    fenced = False
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("```"):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def anchors(path):
    return {slug(line.lstrip("#")) for _, line in prose_lines(path) if line.startswith("#")}


def link_problems(root, page):
    for number, line in prose_lines(page):
        for target in LINK.findall(line):
            if re.match(r"^[a-z]+:", target):
                continue  # an address of the web, not a file of the repository
            name, _, anchor = target.partition("#")
            dest = (page.parent / name).resolve() if name else page
            where = f"{page.relative_to(root)}:{number}"
            if not dest.exists():
                yield f"{where}: {target} leads to no file"
            elif anchor and dest.suffix == ".md" and anchor not in anchors(dest):
                yield f"{where}: {target} leads to no heading of {dest.name}"


def problems(root):
    readme = root / "README.md"
    pages = sorted((root / "docs").glob("*.md"))
    for page in [readme] + pages:
        yield from link_problems(root, page)
    lines = len(readme.read_text(encoding="utf-8").splitlines())
    if lines >= MAX_README_LINES:
        yield f"README.md: {lines} lines, not under {MAX_README_LINES}"
    linked = {
        (readme.parent / target.partition("#")[0]).resolve()
        for _, line in prose_lines(readme)
        for target in LINK.findall(line)
    }
    for page in pages:
        if page.resolve() not in linked:
            yield f"README.md: no link to {page.relative_to(root)}"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    found = list(problems(root.resolve()))
    for problem in found:
        print(problem, file=sys.stderr)
    if found:
        return 1
    print(f"docs: every link of README.md and docs/ leads somewhere")
    return 0


if __name__ == "__main__":
    sys.exit(main())
