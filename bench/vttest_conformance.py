#!/usr/bin/env python3
"""vttest's screens in zavo's terminal and in xterm, compared cell for cell.

vttest (30x80, 132 columns allowed) is walked through the same plan of menus in both: on xterm
(-ti vt100 -132, under Xvfb), which prints each screen (DECPEX on, MC) through its printer
command, and on zavo's terminal (the vttest_cells filter). Each screen is compared over the 80
columns zavo has; a screen where vttest last asked for 132 columns is counted apart.

The tests: menus 1, 2, 3 and 8, and of menu 11 (xterm's) the colour tests (11.6: the pattern,
SGR 0, BCE with ED/EL, ECH and indexing, VT102 features, screen features, SGR 22-27) and the
ISO 6429 tests of repeat and scrolling (11.6.7: REP, SD, SL, SR, SU).

Usage: vttest_conformance.py CELLS_PROGRAM [--keep DIR] [--table]
"""
import argparse
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time
import tty

ROWS, COLUMNS = 30, 80
QUIET = 0.35  # seconds without output: vttest waits for a key
MENU = b"Enter choice number"
PROMPT = b"RETURN>"  # how vttest ends a screen, which it may draw with pauses
PATIENCE = 4  # more quiet spells waited for a screen that has not ended yet
# Each test: the menu choices leading to it; its screens are walked with Return until a menu
# shows again.
PLAN = ([("1",), ("2",), ("3",), ("8",)] +
        [("11", "6", str(n)) for n in (2, 3, 4, 5, 8, 9)] +
        [("11", "6", "6", str(n)) for n in (1, 2, 3)] +
        [("11", "6", "7", str(n)) for n in (2, 3, 4, 5, 6)])


def spawn_vttest():
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "vt100"
        os.execvp("vttest", ["vttest", "%dx%d.132" % (ROWS, COLUMNS)])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    return pid, fd


class Walk:
    """Drives vttest through PLAN on a terminal: show(bytes), answers_fd, read_answers(), dump(label)."""

    def __init__(self, terminal):
        self.terminal = terminal
        self.pid, self.fd = spawn_vttest()
        self.wide = False  # vttest has set 132 columns (DECCOLM) last

    def pump(self, quiet=QUIET):
        """Passes vttest's output to the terminal and its answers back, until vttest is quiet."""
        seen = b""
        while True:
            ready, _, _ = select.select([self.fd, self.terminal.answers_fd], [], [], quiet)
            if not ready:
                return seen
            if self.terminal.answers_fd in ready:
                answer = self.terminal.read_answers()
                if answer:
                    os.write(self.fd, answer)
            if self.fd in ready:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    return seen
                if not data:
                    return seen
                seen += data
                self.terminal.show(data)
                on, off = seen.rfind(b"\x1b[?3h"), seen.rfind(b"\x1b[?3l")
                if on >= 0 or off >= 0:
                    self.wide = on > off

    def key(self, text):
        os.write(self.fd, text.encode())
        seen = self.pump()
        for _ in range(PATIENCE):
            if PROMPT in seen or MENU in seen:
                break
            seen += self.pump(1.0)
        return seen

    def run(self):
        self.pump(1.0)
        for path in PLAN:
            seen = b""
            for choice in path:
                seen = self.key(choice + "\r")
            screen = 0
            while MENU not in seen and screen < 60:
                self.terminal.dump("%s/%d%s" % (".".join(path), screen + 1,
                                                 " (132)" if self.wide else ""))
                screen += 1
                seen = self.key("\r")
            for _ in path[1:]:
                self.key("0\r")
        self.key("0\r")
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass


class ZavoTerminal:
    """zavo's terminal through the framed filter."""

    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.answers_fd = self.process.stdout.fileno()
        self.screens = []

    def send(self, kind, data=b""):
        self.process.stdin.write(kind + struct.pack("<I", len(data)) + data)
        self.process.stdin.flush()

    def frame(self):
        head = self.process.stdout.read(5)
        return head[:1], self.process.stdout.read(struct.unpack("<I", head[1:])[0])

    def show(self, data):
        self.send(b"o", data)

    def read_answers(self):
        kind, data = self.frame()
        return data if kind == b"a" else b""

    def dump(self, label):
        self.send(b"d")
        while True:
            kind, data = self.frame()
            if kind == b"d":
                break
        self.screens.append((label, data.decode("utf-8").split("\n")[:ROWS]))

    def close(self):
        self.send(b"q")
        self.process.wait()


class InsideXterm:
    """This process run by xterm: its own terminal is xterm's, which prints each screen."""

    def __init__(self, labels):
        self.labels = open(labels, "w")
        self.answers_fd = 0
        tty.setraw(0)

    def show(self, data):
        os.write(1, data)

    def read_answers(self):
        return os.read(0, 4096)

    def dump(self, label):
        os.write(1, b"\x1b[?19h\x1b[i")
        self.labels.write(label.replace(" ", "_") + "\n")
        self.labels.flush()


def xterm_screens(work):
    display = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    number = display.stdout.readline().decode().strip()
    printed, labels = os.path.join(work, "xterm.print"), os.path.join(work, "xterm.labels")
    try:
        subprocess.run(["xterm", "-ti", "vt100", "-132", "-geometry", "%dx%d" % (COLUMNS, ROWS),
                        "-xrm", "XTerm*printAttributes: 0",
                        "-xrm", "XTerm*printerCommand: cat >> " + printed,
                        "-e", sys.executable, os.path.abspath(__file__), "--inside-xterm",
                        labels],
                       env=dict(os.environ, DISPLAY=":" + number, LANG="C.UTF-8",
                                LC_ALL="C.UTF-8"),
                       stderr=subprocess.DEVNULL, timeout=600, check=False)
        time.sleep(1)
    finally:
        display.terminate()
        display.wait()
    lines = open(printed, encoding="utf-8", errors="replace").read().split("\n")
    names = open(labels).read().split()
    return [(name.replace("_", " "), lines[n * ROWS:(n + 1) * ROWS])
            for n, name in enumerate(names)]


def compare(ours, theirs):
    """Cells that differ over zavo's 80 columns."""
    differing = 0
    for row in range(ROWS):
        a = (ours[row] if row < len(ours) else "").ljust(COLUMNS)[:COLUMNS]
        b = (theirs[row] if row < len(theirs) else "").ljust(COLUMNS)[:COLUMNS]
        differing += sum(1 for x, y in zip(a, b) if x != y)
    return differing


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--inside-xterm":
        Walk(InsideXterm(sys.argv[2])).run()
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("cells")
    parser.add_argument("--keep", help="a folder for both sides' screens")
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    for name in ("xterm.print", "xterm.labels"):
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    zavo = ZavoTerminal(args.cells)
    Walk(zavo).run()
    zavo.close()
    theirs = dict(xterm_screens(work))
    total = wide_total = 0
    by_test = {}
    with open(os.path.join(work, "screens.txt"), "w") as kept:
        for label, ours in zavo.screens:
            other = theirs.get(label)
            if other is None:
                print("%-12s missing on xterm" % label)
                continue
            differing, wide = compare(ours, other), label.endswith("(132)")
            test = label.split("/")[0]
            count, cells, wide_cells = by_test.get(test, (0, 0, 0))
            by_test[test] = (count + 1, cells + (0 if wide else differing),
                             wide_cells + (differing if wide else 0))
            total += 0 if wide else differing
            wide_total += differing if wide else 0
            kept.write("==== %s: %d cells\n" % (label, differing))
            for row in range(ROWS):
                a = ours[row] if row < len(ours) else ""
                b = other[row] if row < len(other) else ""
                if a.ljust(COLUMNS)[:COLUMNS] != b.ljust(COLUMNS)[:COLUMNS]:
                    kept.write("%2d zavo  |%s|\n%2d xterm |%s|\n" % (row + 1, a, row + 1, b))
    print("| test | screens | cells differing (80 columns) | on 132-column screens |")
    print("|---|---|---|---|")
    for test, (count, cells, wide_cells) in by_test.items():
        print("| %s | %d | %d | %d |" % (test, count, cells, wide_cells))
    print("| all | %d | %d | %d |" % (sum(v[0] for v in by_test.values()), total, wide_total))
    if args.keep:
        print("screens kept in", os.path.join(work, "screens.txt"))
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
