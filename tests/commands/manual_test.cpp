// The manual pages: what each answer prints, and the Help menu around them.
#include <string>

#include "commands/commands.h"
#include "console/display/vga.h"
#include "desktop/font.h"
#include "desktop/windows.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

struct ManualCase {
  const char* typed;    // the keys typed before Enter
  const char* printed;  // the line printed after the answer, empty for none
};

class ManualTest : public testing::ProgramTest {};

TEST_F(ManualTest, AnswersPrintTheirPage) {
  const ManualCase cases[] = {
      {"GUI", "A gui is a Graphical User Interface."},
      {"gui", "A gui is a Graphical User Interface."},
      {"Gui", "A gui is a Graphical User Interface."},
      {"  gui  ", "A gui is a Graphical User Interface."},
      {"compiler", "Turns Programming code into machine code"},
      {"Exit", "Exits ZAVO."},
      {"about", "By: The ZAVO Developers."},
      {"command prompt", "Runs a DOS shell."},
      {"command  prompt", ""},
      {"guide", ""},
      {"", ""},
  };
  for (const ManualCase& c : cases) {
    size_t start = transcript().size();
    useEvents((*c.typed ? std::string("type ") + c.typed + "\n" : std::string()) + "key enter\n");
    ASSERT_EQ(run(lookUpManualPage), -1) << c.typed;
    std::string text = transcript().substr(start);
    std::string expected = std::string("Manual Page To Look Up? ") + c.typed + "\n";
    if (*c.printed) expected += std::string(c.printed) + "\n";
    EXPECT_EQ(text, expected) << "answer \"" << c.typed << "\"";
    EXPECT_EQ(Vga.viewportFirst, 1);
    EXPECT_EQ(Vga.viewportLast, 30);
  }
}

TEST_F(ManualTest, HelpMenuStaysOpenWithTheAnswerOnScreen) {
  copySample("zavo.dat");
  useEvents("click 145 8\nclick 150 28\ntype nothing here\nkey enter\n");
  EXPECT_EQ(run([] {
              fillHotZoneTable();
              createDesktop();
              mainLoop();
            }),
            2);
  EXPECT_EQ(StatusText, "You Tried to read the help");
  EXPECT_EQ(MenuState.helpMenuOpen, 1);
  // The Help panel is still drawn, over the windows, below its one entry.
  EXPECT_EQ(pixel(140, 150), 15);
  EXPECT_NE(transcript().find("Manual Page To Look Up? nothing here\n"), std::string::npos);
}

}  // namespace
}  // namespace zavo
