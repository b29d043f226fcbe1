// What a program prints is drawn the same whatever pieces it arrives in: the pieces a read of
// the pseudo-terminal gives are the host's, not the program's. The cases move cells while
// other cells wait to be drawn (the damage of the same piece), where the emulation's own
// merging of the two left cells stale.
#include <string>
#include <string_view>
#include <vector>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/terminal/terminal.h"
#include "tests/console/terminal/terminal_screen.h"

namespace zavo {
namespace {

class TerminalPiecesTest : public testing::TerminalScreenTest {
 protected:
  // The screen's rows 1-8 as text, after the bytes given in pieces of `piece` bytes (0: whole).
  std::vector<std::string> shown(std::string_view bytes, size_t piece) {
    closeTerminal();
    clearScreen();
    openTerminal();
    if (piece == 0) piece = bytes.size();
    for (size_t at = 0; at < bytes.size(); at += piece) terminalOutput(bytes.substr(at, piece));
    terminalOutput("\x1b[r\x1b[20;1H");  // the cursor's mark out of the way
    std::vector<std::string> rows;
    for (int row = 1; row <= 8; ++row) rows.push_back(text(row, 1, 80));
    return rows;
  }
};

struct PiecesCase {
  const char* name;
  std::string bytes;
  int row;             // from 1
  std::string expect;  // the row's first 16 characters when it is drawn right
};

TEST_F(TerminalPiecesTest, CellsMovedWhileOthersWaitAreDrawnAsInOnePieceAtATime) {
  setTextColour(15);
  const std::vector<PiecesCase> cases = {
      // Text far to the right of the row waits to be drawn when characters are inserted left
      // of it: the move sideways takes its cells before they are drawn.
      {"insert characters", "\x1b[1;1HA\x1b[3;11Hxyz\x1b[3;1H\x1b[2@", 3, "            xyz "},
      {"delete characters", "\x1b[1;1HA\x1b[3;5Hwxyz\x1b[3;1H\x1b[2P", 3, "  wxyz          "},
      // A scroll region narrower than what waits to be drawn.
      {"insert a line in a region", "\x1b[1;1HA\x1b[3;1Hone\x1b[4;1Htwo\x1b[2;6r\x1b[3;1H\x1b[L", 5,
       "two             "},
      {"delete a line in a region", "\x1b[1;1HA\x1b[3;1Hone\x1b[4;1Htwo\x1b[2;6r\x1b[3;1H\x1b[M", 3,
       "two             "},
      {"scroll a region down", "\x1b[8;1Hlow\x1b[3;1Hone\x1b[2;6r\x1b[T", 4, "one             "},
      {"reverse index at a region's top", "\x1b[8;1Hlow\x1b[3;1Hone\x1b[3;6r\x1b[3;1H\x1bM", 4,
       "one             "},
  };
  for (const PiecesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> whole = shown(c.bytes, 0);
    EXPECT_EQ(whole[size_t(c.row - 1)].substr(0, 16), c.expect);
    for (size_t piece : {1u, 3u, 7u})
      EXPECT_EQ(shown(c.bytes, piece), whole) << piece << " a piece";
  }
}

}  // namespace
}  // namespace zavo
