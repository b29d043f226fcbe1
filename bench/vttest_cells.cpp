// The terminal of host programs as a filter, for the conformance run (vttest_conformance.py):
// framed messages on standard input ("o": bytes the program printed; "d": the screen wanted;
// "q": the end), framed answers on standard output ("a": what the terminal sends the program;
// "d": the screen, a line a row of UTF-8 characters as the screen's pixels show them, each row's
// blanks at its end cut, as a printout cuts them).
//
// A frame is its kind (one byte), its length (four bytes, least significant first) and that
// many bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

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

// The PC code whose glyph the cell's pixels lit in `colour` draw (over its `lines` top lines,
// the cursor's mark being in the last ones), or -1.
int glyphCode(int row, int column, int colour, int lines) {
  uint8_t drawn[16];
  for (int y = 0; y < 16; ++y) {
    drawn[y] = 0;
    for (int x = 0; x < 8; ++x)
      if (Vga.pixels[size_t((row * 16 + y) * Vga.width + column * 8 + x)] == colour)
        drawn[y] |= uint8_t(0x80 >> x);
  }
  // ASCII first, so that a letter is never taken for a symbol drawn alike.
  for (int pass = 0; pass < 2; ++pass) {
    for (int code = pass == 0 ? 32 : 1; code < (pass == 0 ? 127 : 256); ++code) {
      const uint8_t* glyph = glyph8x16(uint8_t(code));
      bool same = true;
      for (int y = 0; y < lines && same; ++y) same = glyph[y] == drawn[y];
      if (same) return code;
    }
  }
  return -1;
}

// A cell as text: blank when it has one colour; else the glyph its fewer pixels draw (the
// letter, whichever of its colours is the background), or failing that the other colour's.
std::string cellText(int row, int column) {
  int colours[2] = {-1, -1}, counts[2] = {0, 0};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int p = Vga.pixels[size_t((row * 16 + y) * Vga.width + column * 8 + x)];
      const int which = colours[0] < 0 || colours[0] == p ? 0 : 1;
      colours[which] = p;
      ++counts[which];
    }
  }
  if (colours[1] < 0) return " ";
  if (counts[0] > counts[1]) std::swap(colours[0], colours[1]);
  // Without its last lines, where the cursor's mark and an underline are, a cell blank in its
  // fewer pixels' colour is blank.
  for (int lines : {16, 14}) {
    for (int colour : colours) {
      const int code = glyphCode(row, column, colour, lines);
      if (code == 32) return " ";
      if (code > 0) {
        std::string text;
        appendUtf8(text, unicodeOfCodePage437(uint8_t(code)));
        return text;
      }
    }
  }
  return "?";
}

std::string screenText() {
  std::string text;
  for (int row = 0; row < terminalRows(); ++row) {
    std::string line;
    size_t used = 0;
    for (int column = 0; column < terminalColumns(); ++column) {
      line += cellText(row, column);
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
  }
  closeTerminal();
  resetProgramState();
  return 0;
}
