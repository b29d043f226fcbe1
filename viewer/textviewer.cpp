// The text viewer: pages through a text file on the 80x25 text screen, 23 lines at a time.
#include <string>
#include <vector>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/input/keyboard.h"
#include "shell/program.h"
#include "shell/windows.h"
#include "viewer/viewer.h"

namespace zavo {

namespace {

constexpr int kChannel = 4;
constexpr int kPageLines = 23;
constexpr char kSeparator[] =
    "-----------------------------------------------------------------------------";
constexpr char kHelpLine[] =
    "Use arrow keys to move                                            Esc to quit";

// Lines are numbered from 1; entry 0 is never used. The table starts with room for 500 lines
// and grows with the file, so a long file is shown whole; a number past the last line is an
// empty line (the blank last row of the final page).
struct LineTable {
  std::vector<std::string> lines = std::vector<std::string>(501);
  int count = 0;

  void add(std::string line) {
    ++count;
    if (count >= static_cast<int>(lines.size())) lines.resize(lines.size() * 2);
    lines[count] = std::move(line);
  }
  const std::string& at(int n) const {
    static const std::string kEmpty;
    return n < static_cast<int>(lines.size()) ? lines[n] : kEmpty;
  }
};

std::string askFileName() {
  std::string name;
  while (name.empty()) name = inputField("File To View", true);
  return name;
}

LineTable readWholeFile(const std::string& name) {
  openFile(name, FileMode::input, kChannel);
  LineTable table;
  while (!atEnd(kChannel)) table.add(readLine(kChannel));
  return table;
}

// Drawn on page 1 while page 0 is shown, then copied across, so a page never shows half-drawn.
void drawPage(const LineTable& table, int topLine) {
  setTextColour(15, 1);
  clearScreen();
  setCursor(24, 1);
  printText(kSeparator);
  setCursor(25, 1);
  printText(kHelpLine);
  setCursor(1, 1);
  for (int n = topLine; n <= topLine + kPageLines - 1; ++n) printLine(table.at(n));
  copyPage(1, 0);
}

std::string waitForKey() {
  std::string key;
  while (key.empty()) key = pollKey();
  return key;
}

}  // namespace

void viewTextFile() {
  clearScreen();
  LineTable table = readWholeFile(askFileName());
  int topLine = 1;
  setScreenMode(0, 1, 0);
  for (;;) {
    drawPage(table, topLine);
    std::string key = waitForKey();
    // Only the last character counts: the arrows end in "H" (up) and "P" (down), and so do the
    // typed capitals.
    if (key.back() == 'H' && topLine != 1) --topLine;
    if (key.back() == 'P' && topLine + kPageLines - 1 <= table.count) ++topLine;
    if (key == "\x1b") break;
  }
  StatusText = "You Viewed a File.";
  redrawDesktop();
}

}  // namespace zavo
