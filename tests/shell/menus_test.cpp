// The hot zones, the drop-down menus and the click dispatch.
#include "shell/menus.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "console/display/vga.h"
#include "console/pacing.h"
#include "desktop/menubar.h"
#include "shell/hooks.h"
#include "shell/program.h"
#include "tests/desktop/desktop_fixture.h"

namespace zavo {
namespace {

using testing::DesktopTest;
using testing::expectTextCells;
using testing::kBackground;

// Clicks are sent to the menu bar at pixel positions, and the tests check what ran and which menu
// stays open. The fixture swaps the entries' actions for recorders that append their zone number
// to Log, while real openers go on setting MenuState. A test therefore opens a menu, calls
// dispatchClick, then compares Log and MenuState with what it expects. The last two tests need no
// recorders: they look at the painted panels and at the time one takes to unroll.
std::string Log;

// Having the zone as a template argument makes each recorder a separate plain function that needs
// no captured state.
template <int Zone>
void recordZone() {
  // The space keeps numbers apart: zones 1 and 4 give "1 4 ", zone 14 gives "14 ".
  Log += std::to_string(Zone) + " ";
}

enum class Open { none, file, commands, help };

Open openMenu() {
  // The flags are summed as a count, so two open menus give 2 and fail the check. The failure does
  // not stop the test, and the first flag set below is then the answer.
  const int open = MenuState.fileMenuOpen + MenuState.commandsMenuOpen + MenuState.helpMenuOpen;
  EXPECT_LE(open, 1) << "at most one menu is open";
  if (MenuState.fileMenuOpen == 1) return Open::file;
  if (MenuState.commandsMenuOpen == 1) return Open::commands;
  if (MenuState.helpMenuOpen == 1) return Open::help;
  return Open::none;
}

// Open::none matches no branch, so the desktop stays as the caller left it.
void open(Open menu) {
  if (menu == Open::file) openFileMenu();
  if (menu == Open::commands) openCommandsMenu();
  if (menu == Open::help) openHelpMenu();
}

// The commands behind the entries are recorders here; the titles keep their real openers.
class DispatchTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    Log.clear();
    // Every entry but the three titles (zones 1, 6 and 12).
    [this]<int... zone>(std::integer_sequence<int, zone...>) {
      (recorders.emplace_back(zone, recordZone<zone>), ...);
    }
    (std::integer_sequence<int, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15>{});
  }

  // A list builds each guard in place and never relocates it. The recorders stay installed until
  // the fixture is destroyed.
  std::list<ScopedZoneAction> recorders;
};

struct ClickCase {
  const char* name;
  Open before;
  int16_t x, y;
  const char* ran;
  Open after;
  const char* status = nullptr;  // nullptr: StatusText unchanged
};

TEST_F(DispatchTest, ClicksOnTheHotZones) {
  // Edges do not belong to a zone: at y = 8 the File title answers at x = 15 but not at 1 or 30.
  // The Commands title answers at y = 1 and not at 0, while the File title is already silent at y
  // = 1.
  const ClickCase cases[] = {
      {"File title", Open::none, 15, 8, "", Open::file},
      {"File title, left border", Open::none, 1, 8, "", Open::none},
      {"File title, right border", Open::none, 30, 8, "", Open::none},
      {"File title, top border", Open::none, 15, 1, "", Open::none},
      {"File title, bottom border", Open::none, 15, 15, "", Open::none},
      {"Commands title reaches up to row 1", Open::none, 80, 1, "", Open::commands},
      {"Commands title, top border", Open::none, 80, 0, "", Open::none},
      {"Help title", Open::none, 140, 8, "", Open::help},
      {"entry of a closed menu", Open::none, 20, 27, "", Open::none},
      {"File entry while Commands is open", Open::commands, 20, 47, "", Open::commands},
      {"Command Prompt", Open::file, 20, 27, "2 ", Open::file},
      {"Screen Saver", Open::file, 20, 47, "3 ", Open::file},
      {"Change Colors", Open::file, 20, 67, "4 ", Open::file},
      {"Run Scripter sets the status and redraws", Open::file, 20, 87, "14 ", Open::none,
       "You Ran The ZAVO Scripter."},
      {"Text Viewer", Open::file, 20, 107, "15 ", Open::file},
      {"Exit", Open::file, 20, 127, "5 ", Open::file},
      {"Exit, right border", Open::file, 40, 127, "", Open::file},
      {"zones 2 and 7 with File open: only 2", Open::file, 60, 25, "2 ", Open::file},
      {"zones 2 and 7 with Commands open: only 7", Open::commands, 60, 25, "7 ", Open::commands},
      {"zones 10 and 14 with File open", Open::file, 60, 85, "14 ", Open::none,
       "You Ran The ZAVO Scripter."},
      {"zones 10 and 14 with Commands open", Open::commands, 60, 85, "10 ", Open::commands},
      {"Run", Open::commands, 60, 45, "8 ", Open::commands},
      {"Run, bottom border", Open::commands, 60, 52, "", Open::commands},
      {"Make Dir", Open::commands, 110, 65, "9 ", Open::commands},
      {"Format", Open::commands, 60, 105, "11 ", Open::commands},
      {"Manual keeps the menu open", Open::help, 150, 28, "13 ", Open::help,
       "You Tried to read the help"},
      {"Manual while File is open", Open::file, 150, 28, "", Open::file},
      {"a title while another menu is open", Open::file, 140, 8, "", Open::help},
      {"the open menu's own title", Open::commands, 80, 8, "", Open::commands},
      {"the corner where zone 0 would lie", Open::file, 0, 0, "", Open::file},
      {"nowhere", Open::file, 600, 400, "", Open::file},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one desktop, and several leave a menu open. The redraw has to close it, or a
    // case starting from Open::none would inherit the menu of the case before.
    redrawDesktop();
    open(c.before);
    Log.clear();
    // Set after the menu is opened, so that only the click itself can replace this marker.
    StatusText = "unchanged";
    dispatchClick(c.x, c.y);
    EXPECT_EQ(Log, c.ran);
    EXPECT_EQ(openMenu(), c.after);
    EXPECT_EQ(StatusText, c.status ? c.status : "unchanged");
  }
}

// Zone 2 here also marks the Commands menu open: zone 7, tested after it, then answers too,
// because each condition is read when its zone comes up, in ascending order.
void commandPromptOpeningCommands() {
  Log += "2 ";
  // Only the flags change here and no panel is drawn, so zone 7 can answer on the strength of
  // MenuState alone.
  MenuState = {0, 1, 0};
}

TEST_F(DispatchTest, ZonesAreTestedInAscendingOrderEachConditionWhenItComesUp) {
  // Takes the place of the fixture's recorder for zone 2 until this test ends.
  const ScopedZoneAction opening(2, commandPromptOpeningCommands);
  openFileMenu();
  // The point (60, 25) lies in zones 2 and 7 alike. Were the conditions all read before the first
  // action ran, File would be the open menu throughout and Log would hold just "2 ".
  dispatchClick(60, 25);
  EXPECT_EQ(Log, "2 7 ");
}

TEST_F(DispatchTest, ZonesFifteenAndUpAnswerNothing) {
  for (int i = 0; i <= 100; ++i) {
    SCOPED_TRACE(i);
    const HotZone z = HotZoneTable[i];
    // Entries 1 to 15 are the real zones and are passed over; entry 0 and entries 16 to 100 must
    // be all zero.
    if (i == 0 || i > 15) {
      EXPECT_TRUE(z.left == 0 && z.top == 0 && z.right == 0 && z.bottom == 0);
    }
  }
  openFileMenu();
  Log.clear();
  // Clicks on the 25 points around the origin, where an all-zero rectangle would answer if its
  // edges counted as inside.
  for (int16_t x = -2; x <= 2; ++x) {
    for (int16_t y = -2; y <= 2; ++y) dispatchClick(x, y);
  }
  EXPECT_EQ(Log, "");
  EXPECT_EQ(openMenu(), Open::file);
}

TEST_F(DispatchTest, ATitleClickRemovesTheOldPanel) {
  openFileMenu();
  // Column 10 lies left of the Help panel, which begins at x = 130, so drawing that panel alone
  // would not cover these white pixels.
  EXPECT_EQ(pixel(10, 150), 15) << "the File panel";
  dispatchClick(140, 8);
  EXPECT_EQ(pixel(10, 150), kBackground) << "the File panel is gone";
  EXPECT_EQ(pixel(190, 100), 15) << "the Help panel";
}

TEST_F(DesktopTest, MenuPanelsAndTheirEntries) {
  openFileMenu();
  // Panel (2, 15)-(125, 175): dark grey edges, light blue lines inside the left edge, along the
  // top and outside the right and bottom edges, white inside.
  const struct {
    int x, y, colour;
  } spots[] = {
      {2, 100, 8},
      {3, 100, 9},
      {4, 100, 15},
      {124, 100, 15},
      {125, 100, 8},
      {126, 100, 9},
      {127, 100, testing::kTitle},
      {60, 174, 15},
      {60, 175, 8},
      {60, 176, 9},
      {60, 177, kBackground},
      {2, 15, 8},
      {3, 15, 9},
      {60, 15, 9},
      {126, 15, 9},
      {60, 16, 15},
      {2, 176, kBackground},
  };
  for (const auto& s : spots) EXPECT_EQ(pixel(s.x, s.y), s.colour) << s.x << ", " << s.y;
  // Entries are 20 pixels apart, and the dispatch cases click 7 pixels below each text's top: 20
  // and 27 here, 120 and 127 for Exit. Text and zones have to move together.
  expectTextCells("Command Prompt", 6, 20, 0, 15);
  expectTextCells("Screen Saver", 6, 40, 0, 15);
  expectTextCells("Change Colors", 6, 60, 0, 15);
  expectTextCells("Run Scripter", 6, 80, 0, 15);
  expectTextCells("Text Viewer", 6, 100, 0, 15);
  expectTextCells("Exit", 6, 120, 0, 15);

  openCommandsMenu();
  EXPECT_EQ(pixel(10, 100), kBackground) << "the File panel is gone";
  EXPECT_EQ(pixel(50, 100), 8);
  EXPECT_EQ(pixel(51, 100), 9);
  expectTextCells("Delete", 55, 20, 0, 15);
  expectTextCells("Run", 55, 40, 0, 15);
  expectTextCells("Make Dir", 55, 60, 0, 15);
  expectTextCells("Rename", 55, 80, 0, 15);
  expectTextCells("Format", 55, 100, 0, 15);

  openHelpMenu();
  // Same layout as the File panel: edges at 130 and 200, and the light blue line one pixel outside
  // the right edge, at 201.
  EXPECT_EQ(pixel(130, 100), 8);
  EXPECT_EQ(pixel(200, 100), 8);
  EXPECT_EQ(pixel(201, 100), 9);
  expectTextCells("Manual", 135, 20, 0, 15);
}

TEST_F(DesktopTest, PanelUnrollsOverManyFramesAtTheDefaultSpeed) {
  // Pacing outlives the test, so the old settings are put back before the expectation is checked.
  const PacingSettings kept = pacing();
  setPacing(PacingSettings{});
  const double start = clockSeconds();
  drawMenuPanel(2, 15, 125, 175);
  const double took = clockSeconds() - start;
  setPacing(kept);
  // At 60 frames a second a real-time run presents the panel as it grows, row after row.
  EXPECT_GT(took, 6.0 / 60) << took;
}

}  // namespace
}  // namespace zavo
