// The terminal of host programs as a filter, for the conformance run (vttest_conformance.py):
// framed messages on standard input ("o": bytes the program printed; "d": the screen wanted;
// "c": its colours wanted; "q": the end), framed answers on standard output ("a": what the
// terminal sends the program; "d": the screen, a line a row of UTF-8 characters as the screen's
// pixels show them (a double-width row's half as many, as a printout gives them), each row's
// blanks at its end cut, as a printout cuts them; "c": the screen's colours, a line a row of
// three characters a cell: the glyph's colour as a hex digit of the palette ("-" for a blank
// cell, "?" for a glyph not known), the background's, and "u" where the glyph's last line is
// lit in its colour, else ".").
//
// A frame is its kind (one byte), its length (four bytes, least significant first) and that
// many bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/input/codepage437.h"
#include "console/terminal/terminal.h"
#include "shell/program.h"

namespace {

using namespace zavo;

void writeFrame(char kind, std::string_view bytes) {
  const uint32_t length = uint32_t(bytes.size());
  const unsigned char head[5] = {static_cast<unsigned char>(kind), uint8_t(length),
                                 uint8_t(length >> 8), uint8_t(length >> 16),
                                 uint8_t(length >> 24)};
  std::fwrite(head, 1, sizeof head, stdout);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

bool readFrame(char& kind, std::string& bytes) {
  unsigned char head[5];
  if (std::fread(head, 1, sizeof head, stdin) != sizeof head) return false;
  kind = char(head[0]);
  const uint32_t length = head[1] | (head[2] << 8) | (head[3] << 16) | (uint32_t(head[4]) << 24);
  bytes.resize(length);
  return std::fread(bytes.data(), 1, length, stdin) == length;
}

void appendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += char(point);
  } else if (point < 0x800) {
    out += char(0xC0 | (point >> 6));
    out += char(0x80 | (point & 0x3F));
  } else {
    out += char(0xE0 | (point >> 12));
    out += char(0x80 | ((point >> 6) & 0x3F));
    out += char(0x80 | (point & 0x3F));
  }
}

// How a row draws its characters: single, or each glyph twice as wide, and on a double-height
// row the top or the bottom half of it twice as high.
struct Shape {
  int width = 1;  // 1, or 2 for a double-width row
  int half = 0;   // 0 whole, 1 the top half, 2 the bottom half (double height)
};
constexpr Shape kShapes[] = {{1, 0}, {2, 0}, {2, 1}, {2, 2}};

// The pixel that shows line y, column x of the glyph of cell `column` (in the row's own
// cells) as `shape` draws it, or -1 where that line is not shown.
int glyphPixel(int row, int column, Shape shape, int x, int y) {
  int line = y;
  if (shape.half != 0) {
    const int first = shape.half == 1 ? 0 : 8;
    if (y < first || y >= first + 8) return -1;
    line = 2 * (y - first);
  }
  return Vga.pixels[size_t((row * 16 + line) * Vga.width + (column * 8 + x) * shape.width)];
}

// Whether the row's pixels repeat as `shape` doubles them (each pixel across, each line down).
bool drawnInShape(int row, Shape shape) {
  const uint8_t* top = Vga.pixels + size_t(row * 16 * Vga.width);
  for (int y = 0; y < 16; ++y) {
    const uint8_t* line = top + size_t(y * Vga.width);
    const uint8_t* above = top + size_t((y & ~1) * Vga.width);
    for (int x = 0; x < terminalColumns() * 8; ++x) {
      if (shape.width == 2 && line[x] != line[x & ~1]) return false;
      if (shape.half != 0 && line[x] != above[x]) return false;
    }
  }
  return true;
}

// The PC code whose glyph the cell's pixels lit in `colour` draw (over its `lines` top lines,
// the cursor's mark being in the last ones), or -1.
int glyphCode(int row, int column, Shape shape, int colour, int lines) {
  int drawn[16];
  for (int y = 0; y < 16; ++y) {
    drawn[y] = 0;
    for (int x = 0; x < 8; ++x) {
      const int p = glyphPixel(row, column, shape, x, y);
      if (p < 0) drawn[y] = -1;
      if (p == colour) drawn[y] |= 0x80 >> x;
    }
  }
  // ASCII first, so that a letter is never taken for a symbol drawn alike.
  for (int pass = 0; pass < 2; ++pass) {
    for (int code = pass == 0 ? 32 : 1; code < (pass == 0 ? 127 : 256); ++code) {
      const uint8_t* glyph = glyph8x16(uint8_t(code));
      bool same = true;
      for (int y = 0; y < lines && same; ++y) same = drawn[y] < 0 || glyph[y] == drawn[y];
      if (same) return code;
    }
  }
  return -1;
}

// A cell as the pixels draw it: its glyph, the glyph's colour and the background's.
struct DrawnCell {
  std::string text = " ";
  int foreground = -1;  // -1: a blank cell, one colour only
  int background = 0;
  bool underlined = false;
};

// Blank when it has one colour; else the glyph its fewer pixels draw (the letter, whichever of
// its colours is the background), or failing that the other colour's.
DrawnCell drawnCell(int row, int column, Shape shape) {
  int colours[2] = {-1, -1}, counts[2] = {0, 0};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int p = glyphPixel(row, column, shape, x, y);
      if (p < 0) continue;
      const int which = colours[0] < 0 || colours[0] == p ? 0 : 1;
      colours[which] = p;
      ++counts[which];
    }
  }
  DrawnCell cell;
  cell.background = colours[0];
  if (colours[1] < 0) return cell;
  if (counts[0] > counts[1]) std::swap(colours[0], colours[1]);
  // Without its last lines, where the cursor's mark and an underline are, a cell blank in its
  // fewer pixels' colour is blank.
  for (int lines : {16, 14}) {
    for (int n = 0; n < 2; ++n) {
      const int code = glyphCode(row, column, shape, colours[n], lines);
      if (code <= 0) continue;
      cell.background = colours[1 - n];
      if (code == 32) return cell;
      cell.text.clear();
      appendUtf8(cell.text, unicodeOfCodePage437(uint8_t(code)));
      cell.foreground = colours[n];
      // The underline is the glyph's last line lit; the cursor's mark lights the two last.
      const uint8_t* glyph = glyph8x16(uint8_t(code));
      bool underlined = shape.half != 1, marked = true;
      for (int x = 0; x < 8; ++x) {
        underlined &= glyphPixel(row, column, shape, x, 15) == colours[n];
        marked &= glyphPixel(row, column, shape, x, 14) == colours[n];
      }
      cell.underlined = underlined && (!marked || glyph[14] == 0xFF);
      return cell;
    }
  }
  cell.text.assign(1, '?');
  cell.foreground = colours[0];
  cell.background = colours[1];
  return cell;
}

// A row's cells in the shape its pixels show: single unless a single reading leaves a cell
// unknown and a doubled one, whose pixels repeat as it doubles them, reads them all.
std::vector<DrawnCell> drawnRow(int row) {
  std::vector<DrawnCell> best;
  for (const Shape shape : kShapes) {
    if (shape.width == 2 && !drawnInShape(row, shape)) continue;
    std::vector<DrawnCell> cells;
    bool known = true;
    for (int column = 0; column < terminalColumns() / shape.width; ++column) {
      cells.push_back(drawnCell(row, column, shape));
      known &= cells.back().text != "?";
    }
    if (best.empty()) best = cells;
    if (known) return cells;
  }
  return best;
}

std::string screenColours() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (int row = 0; row < terminalRows(); ++row) {
    for (const DrawnCell& cell : drawnRow(row)) {
      text += cell.text == "?" ? '?' : cell.foreground < 0 ? '-' : kHex[cell.foreground & 15];
      text += kHex[cell.background & 15];
      text += cell.underlined ? 'u' : '.';
    }
    text += "\n";
  }
  return text;
}

std::string screenText() {
  std::string text;
  for (int row = 0; row < terminalRows(); ++row) {
    std::string line;
    size_t used = 0;
    for (const DrawnCell& cell : drawnRow(row)) {
      line += cell.text;
      if (line.back() != ' ') used = line.size();
    }
    line.resize(used);
    text += line + "\n";
  }
  return text;
}

}  // namespace

int main() {
  resetProgramState();
  setScreenMode(12);
  const ToProgram send = [](std::string_view bytes) { writeFrame('a', bytes); };
  openTerminal(send, send);
  char kind = 0;
  std::string bytes;
  while (readFrame(kind, bytes) && kind != 'q') {
    if (kind == 'o') terminalOutput(bytes);
    if (kind == 'd') writeFrame('d', screenText());
    if (kind == 'c') writeFrame('c', screenColours());
  }
  closeTerminal();
  resetProgramState();
  return 0;
}
