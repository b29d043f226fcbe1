#!/usr/bin/env python3
"""Generated Scripter scripts run by a given zavo, headless, and what each run leaves.

A fixed seed gives the same few hundred scripts every time: random mixes of every command the
Scripter knows, in their written forms and broken ones (lines cut short, blanks missing, lower
case), with edge numbers (halves, exponents with E and D, -0, values past a colour's or a
real's range) and enough printing to scroll the text in every mode. Each script runs in a fresh
copy of the samples folder through the File menu; the run's exit status, transcript, shots,
sound and the folder it leaves are kept as digests, one line a script.

  script_corpus.py run ZAVO SAMPLES OUT      runs them all; OUT/digests.txt, and each run's
                                             files in OUT/NNN/
  script_corpus.py compare OUT_A OUT_B       the scripts whose runs differ, part by part
  script_corpus.py check ZAVO SAMPLES DIGESTS   runs them and compares with a digests file
  options: --seed N (default 1990), --count N (default 300)
"""

import argparse
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile

# Start-up's splash, File, Run Scripter; then the script's name.
OPEN_SCRIPTER = "wait 4000\nclick 15 8\nclick 20 87\n"

# After the name, keys for the INPUTs and SLEEPs a script may hold, a shot between each.
EVENTS_TAIL = (
    "shot 1.png\n"
    "type ok\nkey enter\nshot 2.png\n"
    "key space\nshot 3.png\n"
    "type go on\nkey enter\nshot 4.png\n"
    "key space\nwait 100\nshot 5.png\n"
    "key space\nwait 100\nshot 6.png\n"
)

PARTS = ("status", "transcript", "shots", "sound", "folder")


# Numbers every command takes, and those that end a run ("Overflow" as a colour, or anywhere).
SAFE_EDGES = [
    "0", "-0", "+7", "2.5", "3.5", "-2.5", ".5", "-.5", "0.49999", "1e2", "1E+2", "1D1", "2d-1",
    "1.5E-3", "0099", "255", "256", "-1", "319", "320", "199", "200", "640", "479", "1e", "1e+",
    "-", ".", "x", "12abc", "32767", "-32768", "-32768.4", "32767.4",
]
FAULTY_NUMBERS = ["1E39", "-1e39", "40000", "32767.5", "-32768.6", "3.4028236E+38"]


def number(rng, low, high):
    roll = rng.random()
    if roll < 0.15:
        return rng.choice(SAFE_EDGES)
    if roll < 0.3:
        return f"{rng.uniform(low, high):.{rng.randint(1, 3)}f}"
    return str(rng.randint(low, high))


def colour(rng):
    return number(rng, 0, 20) if rng.random() < 0.8 else number(rng, 0, 300)


def text(rng, longest):
    alphabet = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ0123456789.,;:!?\"'()-"
    controls = "\x07\x08\x09\x0b\x0c\x1c\x1d\x1e\x1f\x00\xb0\xdb"
    out = []
    for _ in range(rng.randint(0, longest)):
        out.append(rng.choice(controls) if rng.random() < 0.04 else rng.choice(alphabet))
    return "".join(out)


# The written form puts one blank after a comma; without it the next number loses its first
# digit, which a script may do and still run.
def comma(rng):
    return ", " if rng.random() < 0.9 else rng.choice([",", ",  ", " , "])


def point(rng):
    return f"({number(rng, -40, 360)}{comma(rng)}{number(rng, -40, 240)})"


def draw_line(rng):
    kind = rng.randrange(3)
    if kind == 0:
        line = f"CIRCLE {point(rng)}{comma(rng)}{number(rng, 0, 200)}{comma(rng)}{colour(rng)}"
        if rng.random() < 0.1:
            line += f"{comma(rng)}{number(rng, 0, 9)}"
        return line
    if kind == 1:
        return f"PSET {point(rng)}{comma(rng)}{colour(rng)}"
    suffix = rng.choice(["", "", "", ", b", ", bf", ", B", ", BF", "b", "bf", ", x"])
    return f"LINE {point(rng)}-{point(rng)}{comma(rng)}{colour(rng)}{suffix}"


TUNES = ["CDE", "O3L8CDEFG", "T255A", "MBC", "P4", "N40", "L64O6C#D", "MS<C>C", "ML T120 E8"]


def print_line(rng):
    if rng.random() < 0.05:
        return "PRINT  x"  # the shortest that runs: an empty text
    return f'PRINT "{text(rng, rng.choice([10, 30, 90]))}"'


# The other commands in forms that run in any mode; graphics=False leaves out those that draw.
def other_line(rng, graphics):
    choices = [
        lambda: f'INPUT "{text(rng, 20)}"',
        lambda: f'PLAY "{rng.choice(TUNES)}"',
        lambda: "BEEP",
        lambda: "TIME",
        lambda: "DATE",
        lambda: "CLS",
        lambda: "SLEEP",
        lambda: "PRINTVAR",
        lambda: 'PUTVAR "out.txt"',
        lambda: rng.choice(["REM a remark", "", 'print "lower"', "END ", "PRINTVARS", "LINE"]),
    ]
    if graphics:
        choices += [
            lambda: f'GIFLOAD "{rng.choice(["bars.gif", "rings.gif"])}"',
            lambda: f"SCREEN {rng.choice(['13', '12', '12.5', ' 13'])}",
        ]
    else:
        choices.append(lambda: rng.choice(["SCREEN", "SCREEN ", "SCREEN 0", "SCREEN x"]))
    return rng.choice(choices)()


# A line that ends the run with an error (or, a picture that is no GIF87a, the program).
def faulty_line(rng, valid):
    return rng.choice(
        [
            lambda: rng.choice(["PRINT", "PRINT ", 'PRINT "', "PRINTx", "INPUT", "PUTVAR"]),
            lambda: f'PLAY "{rng.choice(["C-", "ZZ", "O9C", "T10"])}"',
            lambda: f'PUTVAR "{rng.choice(["", "no/x.txt"])}"',
            lambda: f'KILL "{rng.choice(["none.xyz", "*.*z", ""])}"',
            lambda: f'GIFLOAD "{rng.choice(["none.gif", "NOTES.TXT"])}"',
            lambda: f"SCREEN {rng.choice(['7', '13.5', '99999', '1e39'])}",
            lambda: "MELT",
            lambda: f"PSET (10, 10), {rng.choice(FAULTY_NUMBERS)}",
            lambda: f"CIRCLE ({rng.choice(FAULTY_NUMBERS)}, 5), 3, 1",
            lambda: "SCREEN 0\r\nPSET (1, 1), 1",
            lambda: mutated(rng, rng.choice(valid) if valid else "LINE (1, 2)-(3, 4), 5"),
        ]
    )()


def mutated(rng, line):
    """A line cut short, or with one character changed."""
    if not line:
        return "PRINT"
    at = rng.randrange(len(line))
    if rng.random() < 0.5:
        return line[:at]
    return line[:at] + rng.choice(" ,()-\"0x") + line[at + 1 :]


def script_lines(rng):
    style = rng.choice(["draw13", "draw13", "draw12", "text12", "text0"])
    graphics = style.startswith("draw")
    body = {"draw13": ["SCREEN 13"], "draw12": ["SCREEN 12"], "text0": ["SCREEN 0"]}.get(style, [])
    melted = False
    for _ in range(rng.randint(5, 120)):
        roll = rng.random()
        if graphics and roll < 0.5:
            body.append(draw_line(rng))
        elif roll < 0.93:
            body.append(print_line(rng))
        elif graphics and not melted and roll < 0.94:
            body.append("MELT")
            melted = True
        else:
            body.append(other_line(rng, graphics))
    if rng.random() < 0.3:
        body.insert(rng.randint(1, len(body)), faulty_line(rng, body))
        body = "\r\n".join(body).split("\r\n")
    if rng.random() < 0.9:
        body.append("SLEEP")
    body.append("END")
    count = str(len(body))
    roll = rng.random()
    if roll < 0.03:
        count = str(len(body) + 3)  # reads past the end
    elif roll < 0.06:
        count = str(max(0, len(body) - 5))
    elif roll < 0.1:
        count = rng.choice([f"{len(body)}.7", "-1", "abc", "1e1"])
    return [count] + body


def scripts(seed, count):
    rng = random.Random(seed)
    return [script_lines(rng) for _ in range(count)]


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def folder_digest(folder):
    h = hashlib.sha256()
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            h.update(name.encode() + b"\0" + f.read() + b"\0")
    return h.hexdigest()[:16]


def run_one(zavo, samples, out, index, lines):
    run = os.path.join(out, f"{index:03d}")
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run)
    work = os.path.join(run, "work")
    shutil.copytree(samples, work)
    name = f"t{index:03d}"
    with open(os.path.join(work, name + ".run"), "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("latin-1"))
    with open(os.path.join(run, "events.txt"), "w") as f:
        f.write(OPEN_SCRIPTER + f"type {name}\nkey enter\n" + EVENTS_TAIL)
    result = subprocess.run(
        [zavo, "--headless", "--dir", "work", "--events", "events.txt",
         "--transcript", "transcript.txt", "--wav", "sound.wav"],
        cwd=run, env=dict(os.environ, XDG_CONFIG_HOME=run), stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=False)

    def read(name):
        path = os.path.join(run, name)
        return open(path, "rb").read() if os.path.exists(path) else b"(none)"

    shots = b"".join(read(f"{k}.png") for k in range(1, 7))
    return {
        "status": str(result.returncode),
        "transcript": digest(read("transcript.txt")),
        "shots": digest(shots),
        "sound": digest(read("sound.wav")),
        "folder": folder_digest(work),
    }


def digest_line(index, parts):
    return f"{index:03d} " + " ".join(f"{p}={parts[p]}" for p in PARTS)


def run_all(zavo, samples, out, seed, count):
    zavo = os.path.abspath(zavo)
    samples = os.path.abspath(samples)
    os.makedirs(out, exist_ok=True)
    lines = [digest_line(i, run_one(zavo, samples, out, i, s))
             for i, s in enumerate(scripts(seed, count))]
    with open(os.path.join(out, "digests.txt"), "w") as f:
        f.write("".join(line + "\n" for line in lines))
    return lines


def differences(lines_a, lines_b):
    if len(lines_a) != len(lines_b):
        return [f"{len(lines_a)} runs against {len(lines_b)}"]
    found = []
    for a, b in zip(lines_a, lines_b):
        if a != b:
            parts_a, parts_b = a.split()[1:], b.split()[1:]
            differing = [pa.split("=")[0] for pa, pb in zip(parts_a, parts_b) if pa != pb]
            found.append(f"script {a.split()[0]}: {', '.join(differing)} differ")
    return found


def read_lines(path):
    with open(path) as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def report(found, count):
    for line in found:
        print(line)
    print(f"{count - len(found)} of {count} runs the same")
    return 1 if found else 0


def summary(lines):
    statuses = {}
    for line in lines:
        status = line.split()[1]
        statuses[status] = statuses.get(status, 0) + 1
    return ", ".join(f"{n} ended with {s}" for s, n in sorted(statuses.items()))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["run", "compare", "check"])
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--seed", type=int, default=1990)
    parser.add_argument("--count", type=int, default=300)
    args = parser.parse_args()
    if args.command == "run":
        lines = run_all(*args.paths, args.seed, args.count)
        print(f"{len(lines)} scripts run: {summary(lines)}")
        return 0
    if args.command == "compare":
        a = read_lines(os.path.join(args.paths[0], "digests.txt"))
        b = read_lines(os.path.join(args.paths[1], "digests.txt"))
        return report(differences(a, b), len(a))
    zavo, samples, expected = args.paths
    with tempfile.TemporaryDirectory(prefix="zavo-corpus-") as out:
        lines = run_all(zavo, samples, out, args.seed, args.count)
    found = differences(read_lines(expected), lines)
    print(f"{len(lines)} scripts run: {summary(lines)}")
    return report(found, len(lines))


if __name__ == "__main__":
    sys.exit(main())
