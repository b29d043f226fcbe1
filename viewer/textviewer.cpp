// The text viewer: pages through a text file on the 80x25 text screen, 23 lines at a time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/input/keyboard.h"
#include "desktop/windows.h"
#include "viewer/viewer.h"

namespace zavo {

namespace {

constexpr int kChannel = 4;
constexpr int kPageLines = 23;
constexpr char kSeparator[] =
    "-----------------------------------------------------------------------------";
constexpr char kHelpLine[] =
    "Use arrow keys to move                                            Esc to quit";

// The file's lines, kept once: the text of each line followed by a line end, one after the
// other, and where every 64th line starts, so that memory stays near the file's own size
// however short its lines. A line as read never holds a CR or an LF, so the kept line ends
// mark the lines. Lines are numbered from 1; a number past the last line is an empty line (the
// blank last row of the final page). Every line of the file is kept, however many there are.
class LineTable {
 public:
  explicit LineTable(size_t expectedBytes) { text_.reserve(expectedBytes + 1); }

  // The next line of the file open on the channel, read straight into the kept text.
  void addLineOf(int channel) {
    const size_t start = text_.size();
    appendLine(channel, text_);
    if (count_ % kLinesPerStart == 0) starts_.push_back(start);
    text_.push_back('\n');
    ++count_;
  }
  int64_t count() const { return count_; }

  // Lines first to first + n - 1, in order, to `show`.
  template <typename Show>
  void forEach(int64_t first, int n, Show show) const {
    size_t at = first >= 1 && first <= count_ ? startOf(first) : text_.size();
    for (int k = 0; k < n; ++k) {
      if (at >= text_.size()) {
        show(std::string_view{});
        continue;
      }
      const size_t end = text_.find('\n', at);
      show(std::string_view(text_).substr(at, end - at));
      at = end + 1;
    }
  }

 private:
  static constexpr int64_t kLinesPerStart = 64;

  size_t startOf(int64_t n) const {
    size_t at = starts_[size_t((n - 1) / kLinesPerStart)];
    for (int64_t skip = (n - 1) % kLinesPerStart; skip > 0; --skip) at = text_.find('\n', at) + 1;
    return at;
  }

  std::string text_;
  std::vector<size_t> starts_;
  int64_t count_ = 0;
};

std::string askFileName() {
  std::string name;
  while (name.empty()) name = inputField("File To View", true);
  return name;
}

LineTable readWholeFile(const std::string& name) {
  openFile(name, FileMode::input, kChannel);
  LineTable table(static_cast<size_t>(fileLength(kChannel)));
  while (!atEnd(kChannel)) table.addLineOf(kChannel);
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
  int64_t topLine = 1;
  setScreenMode(0, 1, 0);
  for (;;) {
    drawPage(table, topLine);
    std::string key = waitForKey();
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
