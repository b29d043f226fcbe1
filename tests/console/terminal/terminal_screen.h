// The fixture of the tests that open the terminal on the screen: it is closed after each test,
// and the text of its cells is read back from the pixels (lit being anything but colour 0).
#pragma once

#include <string>

#include "console/display/vga.h"
#include "console/terminal/terminal.h"
#include "tests/support/harness.h"

namespace zavo::testing {

class TerminalScreenTest : public ProgramTest {
 protected:
  void TearDown() override {
    closeTerminal();
    ProgramTest::TearDown();
  }
  static std::string text(int row, int column, int length) {
    return cellText([](int x, int y) { return pixel(x, y) != 0; }, row, column, length);
  }
};

}  // namespace zavo::testing
