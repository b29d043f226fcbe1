// The built zavo, headless, from the splash picture to a click on each menu title, checked on
// its screenshots as a user would look at them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/display/text.h"
#include "tests/e2e/zavo_command.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

// The standard 16 colours as the screenshots give them.
constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kCyan = 0x00AAAA, kLightGrey = 0xAAAAAA,
                   kDarkGrey = 0x555555, kLightBlue = 0x5555FF, kWhite = 0xFFFFFF;

// The sample colour file: title bars blue (1), background cyan (3).
class DesktopRun : public ZavoCommand {
 protected:
  // The program is run anew for each test, and the test bodies then only read the pictures it
  // left. The pointer is parked at (600, 400), clear of the spots that are checked, before the
  // first desktop shot.
  void SetUp() override {
    ZavoCommand::SetUp();
    // Status 2 is the end of a run whose events are used up. Any other status fails here, and the
    // fatal failure keeps the test body from reading pictures that may be absent.
    ASSERT_EQ(zavo("--headless",
                   "wait 100\nshot splash.png\n"
                   "wait 4000\nmove 600 400\nshot desktop.png\n"
                   "click 15 8\nshot file.png\n"
                   "click 80 8\nshot commands.png\n"
                   "click 140 8\nshot help.png\n"),
              2)
        << readFile("stderr.txt");
  }

  // The size checks are expectations because a fatal assertion cannot be used in a function that
  // returns a value. A picture of the wrong size is therefore still returned, and `expectSpots`
  // has to cope with it.
  testing::PngPicture shot(const char* name) {
    testing::PngPicture picture = testing::readPng(dir / name);
    EXPECT_EQ(picture.width, 640) << name;
    EXPECT_EQ(picture.height, 480) << name;
    return picture;
  }
};

struct Spot {
  int x, y;
  uint32_t rgb;
  const char* what;
};

void expectSpots(const testing::PngPicture& p, std::initializer_list<Spot> spots) {
  // `shot` has already reported the wrong size; reading spots from such a picture would add only
  // noise.
  if (p.width != 640) return;
  for (const Spot& s : spots) {
    EXPECT_EQ(p.at(s.x, s.y), s.rgb) << s.what << " at (" << s.x << ", " << s.y << ")";
  }
}

// The desktop that every menu is drawn over.
void expectDesktop(const testing::PngPicture& p) {
  // These spots must stay clear of all three menu panels, since the check also runs with a menu
  // open. The panels end at y 175, so the outline spots at x 98 and 103 are taken at y 200.
  // Neighbouring rows such as 444 and 445 catch a shift by one pixel.
  expectSpots(p, {
                     {600, 0, kDarkGrey, "menu bar's top edge"},
                     {600, 8, kLightGrey, "menu bar"},
                     {600, 16, kDarkGrey, "menu bar's lower edge"},
                     {300, 18, kWhite, "white line under the bar"},
                     {300, 444, kLightGrey, "grey bottom line"},
                     {300, 445, kWhite, "white bottom line"},
                     {600, 300, kCyan, "background"},
                     {400, 110, kBlue, "welcome title bar"},
                     {300, 124, kWhite, "line across the welcome band"},
                     {300, 250, kBlack, "welcome body"},
                     {300, 101, kBlue, "Status title bar behind"},
                     {98, 200, kWhite, "Status window's outline"},
                     {103, 200, kWhite, "welcome window's outline"},
                 });
}

TEST_F(DesktopRun, SplashPictureWithTheStartingText) {
  // Read directly, because `shot` insists on 640x480 and the splash is 320x200.
  testing::PngPicture splash = testing::readPng(dir / "splash.png");
  ASSERT_EQ(splash.width, 320);
  ASSERT_EQ(splash.height, 200);
  EXPECT_EQ(splash.at(0, 0), 0x080428u) << "the picture's sky, from its own palette";
  // "Starting..." in colour 7 of the picture's palette, row 12, column 13 of 8x8 cells.
  const std::string text = "Starting...";
  // Counts the pixels compared, so that blank glyphs could not let the loops pass without checking
  // anything.
  int set = 0;
  for (size_t n = 0; n < text.size(); ++n) {
    const uint8_t* glyph = glyph8x8(static_cast<uint8_t>(text[n]));
    for (int row = 0; row < 8; ++row) {
      for (int c = 0; c < 8; ++c) {
        // Bit 7 is the leftmost pixel. Unset bits are skipped, as the picture shows through there.
        if (!((glyph[row] >> (7 - c)) & 1)) continue;
        ++set;
        // Rows and columns of cells count from 1: column 13 starts at x 12 * 8 = 96 and row 12 at
        // y 11 * 8 = 88. The last dot, n = 10, starts at x 176.
        EXPECT_EQ(splash.at(96 + static_cast<int>(n) * 8 + c, 88 + row), 0x180434u);
      }
    }
  }
  EXPECT_GT(set, 50);
}

TEST_F(DesktopRun, DesktopAfterStartUp) {
  testing::PngPicture p = shot("desktop.png");
  expectDesktop(p);
  expectSpots(p, {{10, 150, kCyan, "no menu open"}});
}

TEST_F(DesktopRun, EachMenuTitleOpensItsPanel) {
  // A panel's left edge tells the menus apart: File starts at 2, while the other two start at 50
  // and 130 and so leave x 10 uncovered.
  const struct {
    const char* file;
    int left, right;  // the panel's dark grey side edges
  } menus[] = {{"file.png", 2, 125}, {"commands.png", 50, 125}, {"help.png", 130, 200}};
  for (const auto& m : menus) {
    SCOPED_TRACE(m.file);
    testing::PngPicture p = shot(m.file);
    expectDesktop(p);
    // The light blue line is the dark grey outline moved one pixel right and down, so it shows
    // inside the left edge but outside the right and bottom ones. For File that means grey at x 2
    // and 125, blue at 3 and 126.
    expectSpots(p, {
                       {m.left, 120, kDarkGrey, "left edge"},
                       {m.left + 1, 120, kLightBlue, "light blue inside the left edge"},
                       {m.left + 2, 170, kWhite, "panel"},
                       {m.right - 1, 170, kWhite, "panel"},
                       {m.right, 120, kDarkGrey, "right edge"},
                       {m.right + 1, 120, kLightBlue, "light blue outside the right edge"},
                       {m.left + 10, 175, kDarkGrey, "bottom edge"},
                       {m.left + 10, 176, kLightBlue, "light blue below the bottom edge"},
                   });
    // Only this menu's panel: the File panel's place shows the background.
    if (m.left > 2) expectSpots(p, {{10, 150, kCyan, "no File panel"}});
  }
}

}  // namespace
}  // namespace zavo
