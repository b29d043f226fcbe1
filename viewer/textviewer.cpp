// The text viewer: pages through a text file on the 80x25 text screen, 23 lines at a time.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/hook.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/terminal/selection.h"
#include "desktop/windows.h"
#include "viewer/linetable.h"
#include "viewer/viewer.h"

namespace zavo {

namespace {

constexpr int kChannel = 4;
constexpr int kPageLines = 23;
constexpr char kSeparator[] =
    "-----------------------------------------------------------------------------";
constexpr char kHelpLine[] =
    "Use arrow keys to move                                            Esc to quit";

std::string askFileName() {
  std::string name;
  while (name.empty()) name = inputField("File To View", true);
  return name;
}

LineTable readWholeFile(const std::string& name) {
  openFile(name, FileMode::input, kChannel);
  LineTable table;
  table.readAll(kChannel, static_cast<size_t>(fileLength(kChannel)));
  return table;
}

// Drawn on page 1 while page 0 is shown, then copied across, so a page never shows half-drawn.
void drawPage(const LineTable& table, int64_t topLine) {
  setTextColour(15, 1);
  clearScreen();
  setCursor(24, 1);
  printText(kSeparator);
  setCursor(25, 1);
  printText(kHelpLine);
  setCursor(1, 1);
  table.forEach(topLine, kPageLines, [](std::string_view line) { printLine(line); });
}

// The last line that can be at the top: the page stops when the file's last line is on it.
int64_t lastTopLine(const LineTable& table) {
  return std::max<int64_t>(1, table.count() - kPageLines + 2);
}

// A file changed under the viewer since the page was drawn is taken again and the page drawn
// anew from it, before the page is shown, so that what is on view was read whole from one file.
void showPage(LineTable& table, int64_t& topLine) {
  drawPage(table, topLine);
  while (table.takeAgainIfChanged()) {
    topLine = std::min(topLine, lastTopLine(table));
    drawPage(table, topLine);
  }
  copyPage(1, 0);
}

std::string waitForKey() {
  std::string key;
  while (key.empty()) key = pollKey();
  return key;
}

void selectOnPage(int x, int y, int buttons, int wheel) {
  if (wheel == 0) selectWithMouse(x, y, buttons);
}

// While the viewer shows a page its text is chosen with the mouse as a terminal's is; a key
// redraws the page, and the selection goes with it.
struct PageSelection {
  HookScope<MouseListener> listening{Mouse.listener, selectOnPage};
  ~PageSelection() { dropSelection(); }
};

}  // namespace

void viewTextFile() {
  clearScreen();
  LineTable table = readWholeFile(askFileName());
  int64_t topLine = 1;
  setScreenMode(0, 1, 0);
  PageSelection selection;
  for (;;) {
    showPage(table, topLine);
    std::string key = waitForKey();
    dropSelection();
    // Only the last character counts: the arrows end in "H" (up) and "P" (down), and so do the
    // typed capitals.
    if (key.back() == 'H' && topLine != 1) --topLine;
    if (key.back() == 'P' && topLine + kPageLines - 1 <= table.count()) ++topLine;
    if (key == "\x1b") break;
  }
  StatusText = "You Viewed a File.";
  redrawDesktop();
}

}  // namespace zavo
