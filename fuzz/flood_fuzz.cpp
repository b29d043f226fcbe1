// libFuzzer comparing the short way of plain and coloured text (flood.h) with libvterm reading
// every byte: the same output, split into the same reads, fed once each way from the same
// screen, must leave the same cells, cursor, pen, pending wrap and history. The first byte picks
// the mode (12, 0 or 13) and the row the cursor starts on; the output is split into reads at
// each NUL. A fault is any difference, reported by an abort.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/machine.h"
#include "console/terminal/scrollback.h"
#include "console/terminal/terminal.h"

namespace {

struct Outcome {
  std::vector<uint8_t> pixels;
  std::vector<zavo::TextCell> cells;
  std::vector<zavo::HistoryCell> history;
  uint64_t pushed = 0;
  int cursorRow = 0, cursorColumn = 0;
};

bool sameCell(const zavo::HistoryCell& a, const zavo::HistoryCell& b) {
  return a.character == b.character && a.foreground == b.foreground &&
         a.background == b.background && a.underline == b.underline;
}

bool sameText(const zavo::TextCell& a, const zavo::TextCell& b) {
  return a.character == b.character && a.attribute == b.attribute;
}

Outcome run(int mode, int row, std::string_view output, bool floods) {
  zavo::resetMachine();
  zavo::setScreenMode(mode);
  zavo::setScrollbackLines(2000);
  zavo::setTextColour(14);
  for (int r = 1; r <= zavo::Vga.textRows; ++r) {
    zavo::setCursor(r, 1);
    zavo::printText("what the screen held before");
  }
  zavo::setCursor(std::clamp(row, 1, zavo::Vga.textRows), 1);
  zavo::openTerminal([](std::string_view) {});
  zavo::setTerminalFloods(floods);
  for (size_t from = 0; from <= output.size();) {
    size_t to = output.find('\0', from);
    if (to == std::string_view::npos) to = output.size();
    zavo::feedTerminal(output.substr(from, to - from));
    from = to + 1;
  }
  // A character in the pen in force, where a pending wrap puts it; then the same on the main
  // screen in the plain pen.
  zavo::feedTerminal("\x18#\x1b[?1049l\x1b[0m#");
  zavo::drawTerminal();
  Outcome outcome;
  if (mode == 0) {
    const zavo::TextCell* page = zavo::Vga.pages[zavo::Vga.activePage];
    outcome.cells.assign(page, page + zavo::kTextPageRows * zavo::kTextPageColumns);
  } else {
    outcome.pixels.assign(zavo::Vga.pixels,
                          zavo::Vga.pixels + size_t(zavo::Vga.width) * zavo::Vga.height);
  }
  for (size_t line = 0; line < zavo::historyLineCount(); ++line) {
    int columns = 0;
    const zavo::HistoryCell* cells = zavo::historyLine(line, columns);
    outcome.history.insert(outcome.history.end(), cells, cells + columns);
  }
  outcome.pushed = zavo::historyLinesPushed();
  zavo::closeTerminal();
  outcome.cursorRow = zavo::Vga.cursorRow;
  outcome.cursorColumn = zavo::Vga.cursorColumn;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr int kModes[] = {12, 0, 13};
  const int mode = kModes[data[0] % 3];
  const int row = 1 + data[0] / 3 % 30;
  const std::string_view output(reinterpret_cast<const char*>(data + 1), size - 1);
  const Outcome fast = run(mode, row, output, true), full = run(mode, row, output, false);
  if (fast.pushed != full.pushed) std::abort();
  if (!std::equal(fast.history.begin(), fast.history.end(), full.history.begin(),
                  full.history.end(), sameCell))
    std::abort();
  if (fast.pixels != full.pixels) std::abort();
  if (!std::equal(fast.cells.begin(), fast.cells.end(), full.cells.begin(), full.cells.end(),
                  sameText))
    std::abort();
  if (fast.cursorRow != full.cursorRow || fast.cursorColumn != full.cursorColumn) std::abort();
  return 0;
}
