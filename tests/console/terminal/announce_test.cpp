// Every way the terminal draws tells the display so: a presenter shows a new picture only when
// the frame version has moved, and the next clear fills only the bytes the written range holds,
// so a drawing that forgets either leaves a stale window or pixels a clear never reaches. Each
// case draws through one path of the terminal (with the cursor mark hidden where it would draw
// too) in each mode, and checks both against what changed.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/input/keyboard.h"
#include "console/pacing.h"
#include "console/terminal/scrollback.h"
#include "console/terminal/selection.h"
#include "console/terminal/terminal.h"
#include "tests/console/terminal/terminal_screen.h"

namespace zavo {
namespace {

// What a presenter saw last: the frame version and the picture.
struct Seen {
  uint64_t version;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> cells;  // the page shown: character, attribute, ...
};

Seen seenNow() {
  Seen seen{Vga.frameVersion, {}, {}};
  if (Vga.mode != 0) seen.pixels.assign(Vga.pixels, Vga.pixels + size_t(Vga.width) * Vga.height);
  for (const TextCell& cell : Vga.pages[Vga.visiblePage]) {
    seen.cells.push_back(cell.character);
    seen.cells.push_back(cell.attribute);
  }
  return seen;
}

// The case's own lines after the prompt's, its cursor mark (at row 21) out of the way.
void openQuietly() {
  setCursor(21, 1);
  openTerminal();
  terminalOutput("\x1b[?25l");
}

void key(int scanCode) {
  terminalKey(extendedKey(scanCode));
}

// The mouse at the cell (row, column), from 0, of the driver's 640x480.
void mouseAt(int row, int column, int buttons) {
  selectWithMouse(column * 640 / Vga.textColumns, row * 480 / Vga.textRows, buttons);
}

std::string lines(int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += "line " + std::to_string(n) + "\r\n";
  return text;
}

constexpr double kBlinkPeriod = 32.0 / 60.0;

struct DrawingCase {
  const char* name;
  bool graphicsOnly;  // the cursor mark: mode 0 shows no cursor
  std::function<void()> before, drawing;
};

const DrawingCase kCases[] = {
    {"damaged cells, underlined and reversed", false, openQuietly,
     [] { terminalOutput("\x1b[10;1HA\x1b[4mB\x1b[7mC\x1b[m"); }},
    {"a double-width line", false, openQuietly, [] { terminalOutput("\x1b[10;1H\x1b#6AB"); }},
    {"a double-height line", false, openQuietly,
     [] { terminalOutput("\x1b[10;1H\x1b#3AB\r\n\x1b#4AB"); }},
    {"a blinking cell hidden", false,
     [] {
       openQuietly();
       const double now = backend().monotonicSeconds();
       waitSeconds(kBlinkPeriod - std::fmod(now, kBlinkPeriod) + 0.01);
       terminalOutput("\x1b[10;1H\x1b[5mAB\x1b[m");
     },
     [] {
       waitSeconds(kBlinkPeriod / 2);
       blinkTerminal();
     }},
    // The rows move above every byte drawn before: only the move itself can widen the range.
    {"a moved block of rows", false,
     [] {
       openQuietly();
       terminalOutput("\x1b[10;1HAB");
     },
     [] { terminalOutput("\x1b[5S"); }},
    {"a selection reversed", false, openQuietly,
     [] {
       mouseAt(2, 2, 1);
       mouseAt(2, 6, 1);
     }},
    {"the history paged back", false,
     [] {
       openQuietly();
       terminalOutput(lines(40));
     },
     [] { key(kShiftPageUp); }},
    {"the live screen back from the history", false,
     [] {
       openQuietly();
       terminalOutput(lines(40));
       key(kShiftPageUp);
     },
     [] { key(kShiftPageDown); }},
    // The prompt's text was never the program's: it comes back from the copy alone.
    {"the main screen back from the alternate one", false,
     [] {
       setCursor(3, 1);
       printText("prompt");
       openQuietly();
       terminalOutput("\x1b[?1049h");
     },
     [] { terminalOutput("\x1b[?1049l"); }},
    {"a flood of plain text", false, openQuietly, [] { terminalOutput(lines(300)); }},
    {"the cursor mark drawn", true, [] { setCursor(21, 1); }, [] { openTerminal(); }},
    {"the cursor mark taken off", true,
     [] {
       setCursor(21, 1);
       openTerminal();
     },
     [] { closeTerminal(); }},
};

class TerminalAnnounceTest : public testing::TerminalScreenTest {};

TEST_F(TerminalAnnounceTest, EveryDrawingMovesTheFrameAndStaysInTheWrittenRange) {
  for (const int mode : {12, 13, 0}) {
    for (const DrawingCase& drawing : kCases) {
      if (mode == 0 && drawing.graphicsOnly) continue;
      SCOPED_TRACE(std::string(drawing.name) + " in mode " + std::to_string(mode));
      setScreenMode(mode);
      setTextColour(mode == 0 ? 7 : 15);
      clearScrollback();
      drawing.before();
      ASSERT_EQ(Vga.writtenFrame, Vga.frameVersion) << "the setup left the written range unknown";
      const Seen before = seenNow();
      drawing.drawing();
      const Seen after = seenNow();

      ASSERT_TRUE(after.pixels != before.pixels || after.cells != before.cells)
          << "the case draws nothing";
      EXPECT_NE(after.version, before.version) << "a changed picture with the same frame version";
      ASSERT_EQ(Vga.writtenFrame, Vga.frameVersion) << "the written range is no longer known";
      size_t outside = 0;
      for (size_t at = 0; at < after.pixels.size(); ++at)
        if (after.pixels[at] != 0 && (at < Vga.writtenBegin || at >= Vga.writtenEnd)) ++outside;
      EXPECT_EQ(outside, 0u) << "pixels lit outside the written range, which a clear skips";

      mouseAt(0, 0, 0);
      closeTerminal();
    }
  }
}

}  // namespace
}  // namespace zavo
