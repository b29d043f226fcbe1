#!/usr/bin/env python3
"""Holds every include of console/ to the order of its groups.

A group may include only itself and the groups before it in console_group_order (read from
console/CMakeLists.txt, or given with --order), and only a group's own host, none or page half
may include that half's headers: the rest of the group is what every build shares.
Prints each include that breaks the order and exits 1; exits 0 when there is none.
"""

import argparse
import pathlib
import re
import sys

HALVES = ("host", "none", "page")
INCLUDE = re.compile(r'^\s*#\s*include\s+"console/([^"]+)"', re.MULTILINE)
ORDER = re.compile(r"set\(\s*console_group_order\s+([^)]*)\)")


def group_order(console: pathlib.Path) -> list[str]:
    text = (console / "CMakeLists.txt").read_text()
    found = ORDER.search(text)
    if not found:
        sys.exit("check_groups: no console_group_order in console/CMakeLists.txt")
    return found.group(1).split()


def place(relative: str, groups: list[str]) -> tuple[str, str | None]:
    """The group of a path under console/ and the half of it, if any."""
    parts = relative.split("/")
    if len(parts) == 1:
        return ("machine" if parts[0].startswith("machine.") else "root"), None
    group = parts[0]
    if group not in groups:
        return group, None
    half = parts[1] if len(parts) > 2 and parts[1] in HALVES else None
    return group, half


def problems(console: pathlib.Path, groups: list[str]) -> list[str]:
    rank = {group: index for index, group in enumerate(groups)}
    found = []
    for source in sorted(console.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        relative = source.relative_to(console).as_posix()
        group, half = place(relative, groups)
        if group not in rank:
            found.append(f"console/{relative}: in no group of the order")
            continue
        for included in INCLUDE.findall(source.read_text(errors="replace")):
            to_group, to_half = place(included, groups)
            if to_group not in rank:
                found.append(f"console/{relative}: includes console/{included}, of no group")
            elif rank[to_group] > rank[group]:
                found.append(f"console/{relative}: {group} includes console/{included}, "
                             f"of {to_group}, which stands after it")
            elif to_half and (to_group, to_half) != (group, half):
                found.append(f"console/{relative}: includes console/{included}, which only "
                             f"{to_group}/{to_half}/ itself may include")
    return found


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent,
                        type=pathlib.Path, help="the checkout (default: this one)")
    parser.add_argument("--order", help="the groups in order, instead of the build's list")
    args = parser.parse_args()
    console = args.root / "console"
    groups = args.order.split() if args.order else group_order(console)
    found = problems(console, groups)
    for line in found:
        print(line)
    if found:
        print(f"check_groups: {len(found)} include(s) against the order: {' '.join(groups)}")
        return 1
    print(f"check_groups: every include of console/ follows {' '.join(groups)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
