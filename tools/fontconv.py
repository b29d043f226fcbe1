#!/usr/bin/env python3
"""Builds console/display/font_data.cpp: the 8x16 and 8x8 glyph tables of the PC character set.

The glyphs come from the console fonts of Debian's console-setup (the VGA family, PSF format
with Unicode tables). Each code 1-255 of code page 437 is looked up by its Unicode character
in a list of fonts, first match wins; the few symbols no font has are drawn below.

    tools/fontconv.py [--fonts DIR] [--output FILE]
"""
import argparse
import gzip
import pathlib
import struct
import sys

# Fonts in order of preference; all from the same VGA design and licence (FONT-LICENSE).
FONTS_8X16 = ["Uni2-VGA16", "Lat15-VGA16", "Uni1-VGA16", "FullCyrSlav-VGA16", "CyrKoi-VGA16",
              "FullGreek-VGA16"]
FONTS_8X8 = ["Uni2-VGA8", "Lat15-VGA8", "Uni1-VGA8", "FullCyrSlav-VGA8", "CyrKoi-VGA8",
             "Arabic-VGA8", "FullGreek-VGA8"]

# Codes 1-31 and 127 show symbols in code page 437; 128-255 follow Python's cp437 codec.
CP437_SYMBOLS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"

# Other Unicode characters that show the same symbol, tried after the first.
ALTERNATIVES = {0x25BA: [0x25B6], 0x25C4: [0x25C0], 0x2022: [0x2219], 0x25AC: [0x2586]}


def unicode_of(code):
    if 1 <= code <= 31:
        return ord(CP437_SYMBOLS[code - 1])
    if code == 127:
        return 0x2302  # house
    return ord(bytes([code]).decode("cp437"))


def load_psf(path):
    """Unicode character -> glyph rows, from a PSF1 or PSF2 file (gzip or not)."""
    data = path.read_bytes()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    glyphs, table = [], {}
    if data[:2] == b"\x36\x04":
        mode, size = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * size:4 + (i + 1) * size] for i in range(count)]
        pos = 4 + count * size
        if not mode & 2:
            return {i: g for i, g in enumerate(glyphs)}
        for index in range(count):
            in_sequence = False
            while True:
                (u,) = struct.unpack_from("<H", data, pos)
                pos += 2
                if u == 0xFFFF:
                    break
                if u == 0xFFFE:
                    in_sequence = True  # combining sequences are of no use here
                elif not in_sequence:
                    table.setdefault(u, glyphs[index])
        return table
    if data[:4] == b"\x72\xb5\x4a\x86":
        _, header, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
        if width != 8:
            raise SystemExit(f"{path.name}: glyphs are {width} wide, not 8")
        glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
        if not flags & 1:
            return {i: g for i, g in enumerate(glyphs)}
        pos = header + count * size
        for index in range(count):
            end = data.index(b"\xff", pos)
            for n, part in enumerate(data[pos:end].split(b"\xfe")):
                if n == 0:
                    for ch in part.decode("utf-8"):
                        table.setdefault(ord(ch), glyphs[index])
            pos = end + 1
        return table
    raise SystemExit(f"{path.name}: not a PSF font")


def pattern(*rows):
    """A glyph drawn as text: '#' a set pixel, anything else clear."""
    out = []
    for row in rows:
        bits = 0
        for x, ch in enumerate(row.ljust(8)[:8]):
            if ch == "#":
                bits |= 0x80 >> x
        out.append(bits)
    return bytes(out)


# Symbols that none of the fonts carry, drawn to match the VGA style.
DRAWN_8X16 = {
    16: pattern("", "", "#", "##", "###", "####", "#####", "######", "#######", "######",
                "#####", "####", "###", "##", "#", ""),
    17: pattern("", "", "      #", "     ##", "    ###", "   ####", "  #####", " ######",
                "#######", " ######", "  #####", "   ####", "    ###", "     ##", "      #", ""),
}
DRAWN_8X8 = {
    16: pattern("#", "###", "#####", "#######", "#####", "###", "#", ""),
    17: pattern("      #", "    ###", "  #####", "#######", "  #####", "    ###", "      #", ""),
    158: pattern("###", "#  #", "#  # #", "### ###", "#    #", "#    # #", "#     #", ""),  # peseta
    169: pattern("", "", "", "#######", "#", "#", "", ""),  # reversed not
    236: pattern("", "", " ## ##", "#  #  #", "#  #  #", " ## ##", "", ""),  # infinity
    239: pattern("", " ####", "##  ##", "##  ##", "##  ##", "##  ##", "", ""),  # intersection
    240: pattern("", "######", "", "######", "", "######", "", ""),  # identical to
    # The VGA8 fonts list these Greek letters in their Unicode tables but hold other shapes
    # there (a tee for gamma, three bars for pi, ...), so they are drawn here instead.
    224: pattern("", "", " ### ##", "##  ##", "##  ##", "##  ##", " ### ##", ""),  # alpha
    226: pattern("#######", " ##  ##", " ##", " ##", " ##", " ##", "####", ""),  # Gamma
    227: pattern("", "", "#######", " ## ##", " ## ##", " ## ##", " ## ##", ""),  # pi
    228: pattern("#######", "##   ##", " ##", "  ##", " ##", "##   ##", "#######", ""),  # Sigma
    229: pattern("", "", " ######", "## ##", "## ##", "## ##", " ###", ""),  # sigma
    231: pattern("", "", " ### ##", "## ###", "   ##", "   ##", "   ##", ""),  # tau
    232: pattern("######", "  ##", " ####", "##  ##", "##  ##", " ####", "  ##", "######"),  # Phi
    233: pattern("  ###", " ## ##", "##   ##", "#######", "##   ##", " ## ##", "  ###", ""),  # Theta
    234: pattern("  ###", " ## ##", "##   ##", "##   ##", " ## ##", " ## ##", "### ###", ""),  # Omega
    235: pattern("  ####", " ##", "  ##", " #####", "##  ##", "##  ##", " ####", ""),  # delta
    237: pattern("     ##", "    ##", " ######", "## ## ##", "## ## ##", " ######", " ##", "##"),  # phi
    238: pattern("  ####", " ##", "##", "#####", "##", " ##", "  ####", ""),  # epsilon
}


# The fonts draw every double-line box character with single lines (their Unicode tables send
# U+2550-U+256C to the single-line glyphs), and the triangles 30 and 31 as the arrows 24 and
# 25. The box characters that hold a double line are built here from five rows: the part above
# the horizontal lines, the upper double line, the single line, the lower double line and the
# part below. Single lines run as in the fonts: columns 3-4 and the middle row (row 7 of 16,
# row 4 of 8); double lines are columns 2-3 and 5-6, and the rows either side of the middle.
S, D, F = "   ##", "  ## ##", "########"
BOX = {
    181: (S, "#####", S, "#####", S),           182: (D, D, "#### ##", D, D),
    183: ("", "", "#######", D, D),             184: ("", "#####", S, "#####", S),
    185: (D, "#### ##", "     ##", "#### ##", D),  186: (D, D, D, D, D),
    187: ("", "#######", "     ##", "#### ##", D),  188: (D, "#### ##", "     ##", "#######", ""),
    189: (D, D, "#######", "", ""),             190: (S, "#####", S, "#####", ""),
    198: (S, "   #####", S, "   #####", S),     199: (D, D, "  ## ###", D, D),
    200: (D, "  ## ###", "  ##", "  ######", ""),  201: ("", "  ######", "  ##", "  ## ###", D),
    202: (D, "#### ###", "", F, ""),            203: ("", F, "", "#### ###", D),
    204: (D, "  ## ###", "  ##", "  ## ###", D),   205: ("", F, "", F, ""),
    206: (D, "#### ###", "", "#### ###", D),    207: (S, F, "", F, ""),
    208: (D, D, F, "", ""),                     209: ("", F, "", F, S),
    210: ("", "", F, D, D),                     211: (D, D, "  ######", "", ""),
    212: (S, "   #####", S, "   #####", ""),    213: ("", "   #####", S, "   #####", S),
    214: ("", "", "  ######", D, D),             215: (D, D, F, D, D),
    216: (S, F, S, F, S),
}


def box_glyph(parts, height):
    middle = {16: 7, 8: 4}[height]  # the single horizontal line, as the fonts have it
    top, upper, single, lower, bottom = parts
    return pattern(*([top] * (middle - 1) + [upper, single, lower] +
                     [bottom] * (height - middle - 2)))


TRIANGLE = ["   ##", "  ####", "  ####", " ######", " ######", F, F]
DRAWN_8X16.update({code: box_glyph(parts, 16) for code, parts in BOX.items()})
DRAWN_8X16[30] = pattern(*([""] * 4 + TRIANGLE + [""] * 5))
DRAWN_8X16[31] = pattern(*([""] * 4 + TRIANGLE[::-1] + [""] * 5))
DRAWN_8X8.update({code: box_glyph(parts, 8) for code, parts in BOX.items()})
DRAWN_8X8[30] = pattern("", "   ##", "  ####", " ######", F, "", "", "")
DRAWN_8X8[31] = pattern("", F, " ######", "  ####", "   ##", "", "", "")

def build_table(fonts_dir, names, height, drawn):
    fonts = [load_psf(fonts_dir / f"{name}.psf.gz") for name in names]
    table = [bytes(height)]  # code 0: blank
    for code in range(1, 256):
        if code in drawn:
            table.append(drawn[code])
            continue
        u = unicode_of(code)
        glyph = None
        for candidate in [u] + ALTERNATIVES.get(u, []):
            glyph = next((f[candidate] for f in fonts if candidate in f), None)
            if glyph is not None:
                break
        if glyph is None:
            raise SystemExit(f"no {height}-row glyph for code {code} (U+{u:04X})")
        if len(glyph) != height:
            raise SystemExit(f"code {code}: glyph of {len(glyph)} rows, wanted {height}")
        table.append(glyph)
    return table


def emit(name, table):
    lines = [f"const uint8_t {name}[256][{len(table[0])}] = {{"]
    for code, glyph in enumerate(table):
        rows = ", ".join(f"0x{b:02x}" for b in glyph)
        lines.append(f"    {{{rows}}},  // {code}")
    lines.append("};")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", type=pathlib.Path, default=pathlib.Path("/usr/share/consolefonts"))
    parser.add_argument("--output", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent / "console" / "display" / "font_data.cpp")
    args = parser.parse_args()
    big = build_table(args.fonts, FONTS_8X16, 16, DRAWN_8X16)
    small = build_table(args.fonts, FONTS_8X8, 8, DRAWN_8X8)
    text = f"""// Generated by tools/fontconv.py from the console-setup VGA fonts (see FONT-LICENSE); do not
// edit. The PC character set, codes 0-255, bit 7 of a row byte the leftmost pixel.
#include <cstdint>

#include "console/display/text.h"

namespace zavo {{

namespace {{

{emit("kFont8x16", big)}

{emit("kFont8x8", small)}

}}  // namespace

const uint8_t* glyph8x16(uint8_t code) {{ return kFont8x16[code]; }}
const uint8_t* glyph8x8(uint8_t code) {{ return kFont8x8[code]; }}

}}  // namespace zavo
"""
    args.output.write_text(text)
    print(f"wrote {args.output}", file=sys.stderr)


if __name__ == "__main__":
    main()
