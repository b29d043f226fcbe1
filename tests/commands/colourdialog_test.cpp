// The colour scheme dialog: the picker's drawing, its keys, and the scheme it leaves behind.
#include <string>

#include "commands/commands.h"
#include "console/display/vga.h"
#include "desktop/colourfile.h"
#include "desktop/font.h"
#include "desktop/windows.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

std::string repeatKey(const std::string& key, int times) {
  std::string events;
  for (int i = 0; i < times; ++i) events += "key " + key + "\n";
  return events;
}

class ColourDialogTest : public testing::ProgramTest {};

TEST_F(ColourDialogTest, PickerDrawsFrameSquaresAndMovesTheArrow) {
  useEvents("key right\nkey enter\n");
  float chosen = -1;
  EXPECT_EQ(run([&] { chosen = pickColour(450); }), -1);
  EXPECT_EQ(chosen, 1);
  // The blue frame round the squares.
  EXPECT_EQ(pixel(0, 450), 1);
  EXPECT_EQ(pixel(162, 465), 1);
  EXPECT_EQ(pixel(81, 450), 1);
  EXPECT_EQ(pixel(162, 458), 1);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(pixel(10 * k + 1, 451), k) << "square " << k;
    EXPECT_EQ(pixel(10 * k + 10, 464), k) << "square " << k;
  }
  // The arrow under square 1: shaft from y 467 to 475 and two wings.
  EXPECT_EQ(pixel(15, 467), 15);
  EXPECT_EQ(pixel(15, 475), 15);
  EXPECT_EQ(pixel(13, 470), 15);
  EXPECT_EQ(pixel(17, 470), 15);
  // The arrow under square 0 was erased.
  EXPECT_EQ(pixel(5, 467), 0);
  EXPECT_EQ(pixel(5, 475), 0);
  EXPECT_EQ(pixel(3, 470), 0);
  EXPECT_EQ(pixel(7, 470), 0);
}

struct PickCase {
  std::string titleKeys, backgroundKeys;
  int title, background;
  std::string file;
};

class ColourPickTest : public testing::ProgramTest,
                       public ::testing::WithParamInterface<PickCase> {};

TEST_P(ColourPickTest, ChosenColoursAreStoredAndWritten) {
  const PickCase& c = GetParam();
  useEvents(c.titleKeys + "key enter\n" + c.backgroundKeys + "key enter\n");
  EXPECT_EQ(run(changeColourScheme), -1);
  EXPECT_EQ(ColourScheme.titleColour, c.title);
  EXPECT_EQ(ColourScheme.backgroundColour, c.background);
  EXPECT_EQ(readFile("zavo.dat"), c.file);
  EXPECT_EQ(StatusText, "You Changed The Color Scheme of ZAVO.");

  std::string text = transcript();
  size_t titlePrompt = text.find(std::string(21, ' ') + "New Title Bar Color\n");
  size_t backgroundPrompt = text.find(std::string(21, ' ') + "New Back Ground Color\n");
  size_t confirmation = text.find("New Color Scheme Confirmed\n");
  ASSERT_NE(titlePrompt, std::string::npos);
  ASSERT_NE(backgroundPrompt, std::string::npos);
  ASSERT_NE(confirmation, std::string::npos);
  EXPECT_LT(titlePrompt, backgroundPrompt);
  EXPECT_LT(backgroundPrompt, confirmation);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ColourPickTest,
    ::testing::Values(
        // Enter at once: black for both, whatever the scheme was.
        PickCase{"", "", 0, 0, " 0 \r\n 0 \r\n"},
        // Left at 0 wraps to 15; right at 15 wraps to 0.
        PickCase{"key left\n", "key left\nkey right\n", 15, 0, " 15 \r\n 0 \r\n"},
        PickCase{repeatKey("right", 3), repeatKey("left", 2), 3, 14, " 3 \r\n 14 \r\n"},
        PickCase{repeatKey("right", 17), "", 1, 0, " 1 \r\n 0 \r\n"},
        // Up, down, Escape and letters leave the selection alone; Escape does not cancel.
        PickCase{"key up\nkey down\nkey esc\ntype q\nkey tab\n", "key right\nkey esc\nkey home\n",
                 0, 1, " 0 \r\n 1 \r\n"},
        // The same colour for both is accepted.
        PickCase{repeatKey("right", 9), repeatKey("right", 9), 9, 9, " 9 \r\n 9 \r\n"}));

TEST_F(ColourDialogTest, DesktopIsRedrawnInTheNewColours) {
  copySample("zavo.dat");
  useEvents(repeatKey("right", 12) + "key enter\n" + repeatKey("right", 2) + "key enter\n");
  EXPECT_EQ(run([] {
              fillHotZoneTable();
              createDesktop();
              changeColourScheme();
            }),
            -1);
  EXPECT_EQ(Vga.mode, 12);
  EXPECT_EQ(Vga.viewportFirst, 1);
  EXPECT_EQ(Vga.viewportLast, 30);
  EXPECT_EQ(pixel(600, 400), 2);   // the background
  EXPECT_EQ(pixel(450, 110), 12);  // the welcome window's title bar, clear of its text
  EXPECT_EQ(pixel(450, 101), 12);  // the Status window's title bar above it
  EXPECT_EQ(readFile("zavo.dat"), " 12 \r\n 2 \r\n");
}

}  // namespace
}  // namespace zavo
