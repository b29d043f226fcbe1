#!/usr/bin/env python3
"""vttest's screens in zavo's terminal and in xterm, compared cell for cell.

vttest (30x80, 132 columns allowed) is walked through the same plan of menus in both: on xterm
(-ti vt100 -132, under Xvfb), which prints each screen (DECPEX on, MC) through its printer
command, and on zavo's terminal (the vttest_cells filter). Each screen is compared over the 80
columns zavo has; a screen where vttest last asked for 132 columns is counted apart.

The tests: menus 1, 2, 3 and 8, and of menu 11 (xterm's) the colour tests (11.6: the pattern,
SGR 0, BCE with ED/EL, ECH and indexing, VT102 features, screen features, SGR 22-27) and the
ISO 6429 tests of repeat and scrolling (11.6.7: REP, SD, SL, SR, SU).

A character xterm prints in the colour of its background counts as the blank both screens
show. Colours are compared too, over the cells xterm's printout covers (it prints the attributes of
each character it prints, not of the blanks after a row's last one, nor the colour of a blank
erased in one): the colours a cell's pixels
show in zavo against those zavo draws for xterm's attributes (SGR's colours as the PC's 16, bold
as the bright half, reverse as the two swapped, the reversed screen (DECSCNM, which a printout
does not show) swapped again), and the underline of a character. Blinking is not compared: it is
a phase of the clock.

Usage: vttest_conformance.py CELLS_PROGRAM [--keep DIR] [--table]
"""
import argparse
import os
import pty
import re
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
MODES = re.compile(rb"\x1b\[\?([0-9;]*)([hl])|\x1bc")  # DEC private modes set and reset, RIS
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
        self.reversed = False  # vttest has reversed the screen (DECSCNM) last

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
                self.follow_modes(seen)

    def follow_modes(self, seen):
        """The 132 columns and the reversed screen as the bytes so far in this pump leave them."""
        for match in MODES.finditer(seen):
            if match.group(0) == b"\x1bc":
                self.reversed = False  # a reset leaves the columns to DECCOLM
                continue
            for mode in match.group(1).split(b";"):
                if mode == b"3":
                    self.wide = match.group(2) == b"h"
                if mode == b"5":
                    self.reversed = match.group(2) == b"h"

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
                                                 " (132)" if self.wide else ""),
                                   self.reversed)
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

    def request(self, kind):
        self.send(kind)
        while True:
            got, data = self.frame()
            if got == kind:
                return data.decode("utf-8").split("\n")[:ROWS]

    def dump(self, label, reversed_screen):
        del reversed_screen  # what zavo shows is read from its pixels
        text, colours = self.request(b"d"), self.request(b"c")
        self.screens.append((label, text,
                             [[row[n:n + 3] for n in range(0, len(row), 3)] for row in colours]))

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

    def dump(self, label, reversed_screen):
        os.write(1, b"\x1b[?19h\x1b[i")
        self.labels.write(label.replace(" ", "_") + ("_R" if reversed_screen else "") + "\n")
        self.labels.flush()


def xterm_screens(work):
    display = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    number = display.stdout.readline().decode().strip()
    printed, labels = os.path.join(work, "xterm.print"), os.path.join(work, "xterm.labels")
    try:
        subprocess.run(["xterm", "-ti", "vt100", "-132", "-geometry", "%dx%d" % (COLUMNS, ROWS),
                        "-xrm", "XTerm*printAttributes: 2",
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
    screens = []
    for n, name in enumerate(names):
        reversed_screen = name.endswith("_R")
        rows = [printed_row(line, reversed_screen) for line in lines[n * ROWS:(n + 1) * ROWS]]
        label = (name[:-2] if reversed_screen else name).replace("_", " ")
        screens.append((label, ([text for text, _ in rows], [looks for _, looks in rows])))
    return screens


PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
# The PC's 16 colours, as the terminal's palette sets them, for the 256 colours' nearest.
PC_RGB = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
          (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
          (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def pc_of_indexed(index):
    if index < 16:
        return PC_OF_ANSI[index & 7] | (index & 8)
    if index < 232:
        levels = [0, 95, 135, 175, 215, 255]
        n = index - 16
        rgb = (levels[n // 36], levels[(n // 6) % 6], levels[n % 6])
    else:
        grey = 8 + 10 * (index - 232)
        rgb = (grey, grey, grey)
    return min(range(16), key=lambda c: sum((a - b) ** 2 for a, b in zip(PC_RGB[c], rgb)))


def looks_of(sgr, reversed_screen):
    """What zavo draws for a character of these attributes: glyph colour, background, underline."""
    fg, bg, bold, underline, reverse = 7, 0, False, False, False
    numbers = [int(n) if n.isdigit() else 0 for n in sgr.replace(":", ";").split(";")] or [0]
    i = 0
    while i < len(numbers):
        n = numbers[i]
        if n == 0:
            fg, bg, bold, underline, reverse = 7, 0, False, False, False
        elif n == 1:
            bold = True
        elif n == 4:
            underline = True
        elif n == 7:
            reverse = True
        elif 30 <= n <= 37:
            fg = PC_OF_ANSI[n - 30]
        elif n == 39:
            fg = 7
        elif 40 <= n <= 47:
            bg = PC_OF_ANSI[n - 40]
        elif n == 49:
            bg = 0
        elif 90 <= n <= 97:
            fg = PC_OF_ANSI[n - 90] | 8
        elif 100 <= n <= 107:
            bg = PC_OF_ANSI[n - 100] | 8
        elif n in (38, 48) and i + 2 < len(numbers) and numbers[i + 1] == 5:
            if n == 38:
                fg = pc_of_indexed(numbers[i + 2])
            else:
                bg = pc_of_indexed(numbers[i + 2])
            i += 2
        i += 1
    if bold:
        fg |= 8
    if reverse != reversed_screen:
        fg, bg = bg, fg
    return fg, bg, underline


def printed_row(line, reversed_screen):
    """A row of xterm's printout: its text, and the looks of each character it printed. xterm
    puts the attributes before each character that has any and before none that has none, so
    that a character without them has the default; a blank without them may be a cell erased in
    a colour (which the printout does not give), whose looks are not known (None)."""
    text, looks, sgr, i = "", [], None, 0
    line = line.rstrip("\r")
    while i < len(line):
        if line[i] == "\x1b":
            if line.startswith("#", i + 1):
                i += 3
                continue
            end = i + 2
            while end < len(line) and not ("@" <= line[end] <= "~"):
                end += 1
            if line[end:end + 1] == "m":
                sgr = line[i + 2:end]
            i = end + 1
            continue
        look = None if line[i] == " " and sgr is None else looks_of(sgr or "0", reversed_screen)
        # A character in its background's colour shows as the blank it is on either screen.
        text += " " if look and look[0] == look[1] else line[i]
        looks.append(look)
        sgr = None
        i += 1
    return text, looks


def compare(ours, theirs):
    """Cells that differ over zavo's 80 columns."""
    differing = 0
    for row in range(ROWS):
        a = (ours[row] if row < len(ours) else "").ljust(COLUMNS)[:COLUMNS]
        b = (theirs[row] if row < len(theirs) else "").ljust(COLUMNS)[:COLUMNS]
        differing += sum(1 for x, y in zip(a, b) if x != y)
    return differing


def compare_colours(ours, theirs):
    """Cells, of those xterm printed, whose colours or underline differ: a blank's background;
    a character's colour, background and underline."""
    differing = 0
    for row in range(min(ROWS, len(theirs))):
        for column, look in enumerate(theirs[row][:COLUMNS]):
            if look is None or row >= len(ours) or column >= len(ours[row]):
                continue
            fg, bg, underline = look
            cell = ours[row][column]
            if cell[0] == "?":
                continue  # which colour is the glyph's is not known; its character differs
            if cell[0] == "-":
                differing += int(cell[1], 16) != bg
            else:
                differing += (int(cell[0], 16), int(cell[1], 16), cell[2] == "u") != (fg, bg,
                                                                                      underline)
    return differing


def colour_row(cells):
    return "".join(c[0] if c[0] != "-" else "." for c in cells) + " " + "".join(
        c[1] for c in cells)


def expected_row(looks):
    return ("".join("%x" % look[0] if look else "?" for look in looks) + " " +
            "".join("%x" % look[1] if look else "?" for look in looks))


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
    total = wide_total = colour_total = 0
    by_test = {}
    with open(os.path.join(work, "screens.txt"), "w") as kept:
        for label, ours, our_colours in zavo.screens:
            found = theirs.get(label)
            if found is None:
                print("%-12s missing on xterm" % label)
                continue
            other, other_looks = found
            differing, wide = compare(ours, other), label.endswith("(132)")
            colours = compare_colours(our_colours, other_looks)
            test = label.split("/")[0]
            count, cells, wide_cells, coloured = by_test.get(test, (0, 0, 0, 0))
            by_test[test] = (count + 1, cells + (0 if wide else differing),
                             wide_cells + (differing if wide else 0),
                             coloured + (0 if wide else colours))
            total += 0 if wide else differing
            wide_total += differing if wide else 0
            colour_total += 0 if wide else colours
            kept.write("==== %s: %d cells, %d colours\n" % (label, differing, colours))
            for row in range(ROWS):
                a = ours[row] if row < len(ours) else ""
                b = other[row] if row < len(other) else ""
                if a.ljust(COLUMNS)[:COLUMNS] != b.ljust(COLUMNS)[:COLUMNS]:
                    kept.write("%2d zavo  |%s|\n%2d xterm |%s|\n" % (row + 1, a, row + 1, b))
                if row < len(other_looks) and row < len(our_colours) and compare_colours(
                        [our_colours[row]], [other_looks[row]]):
                    n = len(other_looks[row])
                    kept.write("%2d zavo  colours %s\n%2d xterm colours %s\n" %
                               (row + 1, colour_row(our_colours[row][:n]), row + 1,
                                expected_row(other_looks[row])))
    print("| test | screens | cells differing (80 columns) | colours differing | "
          "on 132-column screens |")
    print("|---|---|---|---|---|")
    for test, (count, cells, wide_cells, coloured) in by_test.items():
        print("| %s | %d | %d | %d | %d |" % (test, count, cells, coloured, wide_cells))
    print("| all | %d | %d | %d | %d |" % (sum(v[0] for v in by_test.values()), total,
                                          colour_total, wide_total))
    if args.keep:
        print("screens kept in", os.path.join(work, "screens.txt"))
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
