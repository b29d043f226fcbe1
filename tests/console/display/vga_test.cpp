// The VGA model without a window: modes, the DAC and its start palettes, the drawing
// operations with their rounding and clipping, block copies and the mode 13 frame buffer.
#include "console/display/vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "console/display/text.h"
#include "console/error.h"
#include "console/pacing.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::errorRaisedBy;
using testing::ProgramTest;

class VgaTest : public ProgramTest {};

// The smallest rectangle around every pixel of colour c, and how many there are.
struct Extent {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  long count = 0;
};

Extent extentOf(int c) {
  Extent e;
  for (int y = 0; y < Vga.height; ++y) {
    for (int x = 0; x < Vga.width; ++x) {
      if (Vga.pixels[y * Vga.width + x] != c) continue;
      e.left = std::min(e.left, x), e.right = std::max(e.right, x);
      e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
      ++e.count;
    }
  }
  return e;
}

std::vector<uint8_t> frame() {
  return {std::begin(Vga.pixels), std::end(Vga.pixels)};
}

// ---- Modes ----------------------------------------------------------------------------------

TEST_F(VgaTest, EachModeHasItsSizeAndStartsClear) {
  struct Case {
    int mode, width, height, rows, columns;
  };
  const Case cases[] = {{12, 640, 480, 30, 80}, {13, 320, 200, 25, 40}, {0, 640, 400, 25, 80}};
  for (const Case& c : cases)
    for (int from : {12, 13, 0}) {
      SCOPED_TRACE(::testing::Message() << from << " to " << c.mode);
      setScreenMode(from);
      // Everything the mode before could draw: its own area of the pixels, or its pages; and,
      // as every drawing does, a new frame.
      if (from != 0) std::fill_n(Vga.pixels, Vga.width * Vga.height, uint8_t{9});
      if (from == 0) Vga.pages[3][100] = TextCell{'x', 0x4e};
      ++Vga.frameVersion;
      Vga.viewportFirst = 5, Vga.cursorRow = 7, Vga.cursorColumn = 9;

      setScreenMode(c.mode);
      EXPECT_EQ(Vga.mode, c.mode);
      EXPECT_EQ(Vga.width, c.width);
      EXPECT_EQ(Vga.height, c.height);
      EXPECT_EQ(Vga.textRows, c.rows);
      EXPECT_EQ(Vga.textColumns, c.columns);
      EXPECT_EQ(Vga.viewportFirst, 1);
      EXPECT_EQ(Vga.viewportLast, c.rows);
      EXPECT_EQ(Vga.cursorRow, 1);
      EXPECT_EQ(Vga.cursorColumn, 1);
      EXPECT_TRUE(std::all_of(std::begin(Vga.pixels), std::end(Vga.pixels),
                              [](uint8_t p) { return p == 0; }));
      EXPECT_EQ(Vga.pages[3][100].character, ' ');
    }
}

// A mode set clears only when something was drawn since the last one: each way of drawing, made
// between two mode sets, is cleared by the second, however many mode sets came before.
TEST_F(VgaTest, EveryDrawingIsClearedByTheNextModeSet) {
  std::vector<int16_t> block(3001);
  const struct {
    const char* what;
    int mode;
    std::function<void()> draw;
  } cases[] = {
      {"plot", 12, [] { plot(5, 5, 3); }},
      {"line", 13, [] { drawLine(0, 0, 50, 9, 200); }},
      {"box", 12, [] { drawBox(10, 10, 20, 20, 1); }},
      {"filled box", 12, [] { fillBox(600, 400, 700, 500, 14); }},
      {"circle", 13, [] { drawCircle(160, 100, 30, 9); }},
      {"row masks", 12,
       [] {
         plotRowMasks(8, 8, std::array<uint8_t, 2>{0x81, 0x18}, 2);
       }},
      {"video byte", 13, [] { writeVideoByte(63999, 5); }},
      {"block", 13,
       [&] {
         fillBox(0, 0, 9, 9, 4);
         captureBlock(0, 0, 9, 9, block);
         setScreenMode(13);
         putBlock(100, 100, block);
       }},
      {"text", 12, [] { printText("hello"); }},
      {"text in mode 13", 13, [] { printLine("x"); }},
      {"text on a page", 0, [] { printText("hello"); }},
      {"text on page 5", 0,
       [] {
         setScreenMode(0, 5, 2);
         printText("x");
       }},
      {"page copied", 0,
       [] {
         printText("y");
         copyPage(0, 6);
       }},
      {"scrolled", 12,
       [] {
         setCursor(30, 1);
         printLine("z");
       }},
      {"cell", 12, [] { drawTextCell(3, 4, 'q', 2, 1); }},
      {"cell on a page", 0, [] { drawTextCell(3, 4, 'q', 2, 1); }},
      {"cells moved", 12,
       [] {
         printText("abc");
         moveTextCells(5, 5, 1, 1, 1, 3);
       }},
      // Text alone keeps track of the rows it drew in; anything else drawn after it must not
      // be lost to that.
      {"text low down, a palette entry", 12,
       [] {
         setCursor(30, 80);
         printText("w");
         setPaletteIndex(1);
         writePaletteComponents(std::array<uint8_t, 3>{0, 0, 0});
       }},
      {"text, then a point below it", 12,
       [] {
         printText("a");
         plot(639, 479, 2);
       }},
      {"a point, then text", 13,
       [] {
         writeVideoByte(63999, 5);
         printText("a");
       }},
      {"text, a clear above it, text", 12,
       [] {
         setCursor(20, 1);
         printText("deep");
         setTextViewport(1, 3);
         clearScreen(2);
         printText("top");
       }},
      {"text, a clear over it, text", 13,
       [] {
         setCursor(25, 40);
         printText("e");
         clearScreen();
         printText("\x0c");
         setCursor(24, 1);
         printText("again");
       }},
  };
  for (const auto& c : cases) {
    for (int next : {12, 13, 0}) {
      SCOPED_TRACE(::testing::Message() << c.what << ", then mode " << next);
      setScreenMode(next);
      setScreenMode(c.mode);
      setScreenMode(c.mode);
      c.draw();
      setScreenMode(next);
      EXPECT_TRUE(std::all_of(std::begin(Vga.pixels), std::end(Vga.pixels),
                              [](uint8_t p) { return p == 0; }));
      for (const auto& page : Vga.pages) {
        EXPECT_TRUE(std::all_of(std::begin(page), std::end(page), [](const TextCell& cell) {
          return cell.character == ' ' && cell.attribute == 0x07;
        }));
      }
    }
  }
}

// Text clears only what may have been drawn since the last clear: the same steps
// after a change the display does not follow (frameVersion bumped alone, as a writer outside
// it does) clear everything, and must leave the very same pixels.
TEST_F(VgaTest, TextClearsWhatTheFullClearsWould) {
  const auto viewportCleared = [](int first, int last) {
    setTextViewport(first, last);
    clearScreen(2);
    setTextViewport(1, Vga.textRows);
  };
  const struct {
    const char* what;
    int mode;
    std::function<void()> steps;
  } cases[] = {
      {"rows below the text cleared", 12,
       [&] {
         setCursor(12, 3);
         printText("abc");
         viewportCleared(20, 30);
         printText("d");
       }},
      {"rows over the text cleared", 12,
       [&] {
         setCursor(5, 1);
         printText("abc");
         setCursor(9, 70);
         printText("xyz");
         viewportCleared(3, 6);
         setCursor(4, 2);
         printText("q");
       }},
      {"rows above the text cleared", 13,
       [&] {
         setCursor(20, 1);
         printText("low");
         viewportCleared(1, 10);
         printText("high");
       }},
      {"the font capture's steps", 12,
       [] {
         printLine("Loading....");
         for (int code = 7; code <= 40; ++code) {
           setCursor(1, 1);
           const char character = static_cast<char>(code);
           printLine(std::string_view(&character, 1));
         }
         printLine("Done");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> frames[2];
    for (const bool lapsed : {false, true}) {
      setScreenMode(13);
      fillBox(0, 0, 319, 199, 3);
      setScreenMode(c.mode);
      if (lapsed) ++Vga.frameVersion;
      c.steps();
      // Unless text alone drew, this compares full clears with full clears.
      EXPECT_EQ(Vga.writtenFrame == Vga.frameVersion, !lapsed);
      frames[lapsed] = frame();
    }
    EXPECT_EQ(frames[0], frames[1]);
  }
}

TEST_F(VgaTest, ModesAndPagesOutsideTheModelAreRefused) {
  EXPECT_EQ(errorRaisedBy([] { setScreenMode(7); }), kIllegalFunctionCall);
  EXPECT_EQ(errorRaisedBy([] { setScreenMode(1); }), kIllegalFunctionCall);
  EXPECT_EQ(errorRaisedBy([] { setScreenMode(0, 8, 0); }), kIllegalFunctionCall);
  EXPECT_EQ(errorRaisedBy([] { setScreenMode(0, 0, -1); }), kIllegalFunctionCall);
  EXPECT_EQ(errorRaisedBy([] { setScreenMode(0, 7, 6); }), 0);
  EXPECT_EQ(Vga.activePage, 7);
  EXPECT_EQ(Vga.visiblePage, 6);
}

// ---- Palette --------------------------------------------------------------------------------

struct PaletteEntry {
  int index;
  uint8_t r, g, b;
};

void expectPalette(const PaletteEntry& e) {
  SCOPED_TRACE(e.index);
  EXPECT_EQ(Vga.palette[e.index][0], e.r);
  EXPECT_EQ(Vga.palette[e.index][1], e.g);
  EXPECT_EQ(Vga.palette[e.index][2], e.b);
}

// The 16 colours of the EGA, as a mode 12 screen starts with them.
const PaletteEntry kEga[] = {
    {0, 0x00, 0x00, 0x00},  {1, 0x00, 0x00, 0x2a},  {2, 0x00, 0x2a, 0x00},  {3, 0x00, 0x2a, 0x2a},
    {4, 0x2a, 0x00, 0x00},  {5, 0x2a, 0x00, 0x2a},  {6, 0x2a, 0x15, 0x00},  {7, 0x2a, 0x2a, 0x2a},
    {8, 0x15, 0x15, 0x15},  {9, 0x15, 0x15, 0x3f},  {10, 0x15, 0x3f, 0x15}, {11, 0x15, 0x3f, 0x3f},
    {12, 0x3f, 0x15, 0x15}, {13, 0x3f, 0x15, 0x3f}, {14, 0x3f, 0x3f, 0x15}, {15, 0x3f, 0x3f, 0x3f},
};

TEST_F(VgaTest, Mode12StartsWithTheEgaColours) {
  setScreenMode(12);
  for (const PaletteEntry& e : kEga) expectPalette(e);
  // As shown: 6 bits widen to 8 with the top bits repeated.
  Vga.pixels[0] = 7, Vga.pixels[1] = 15, Vga.pixels[2] = 6;
  EXPECT_EQ(shownPixel(0, 0).r, 0xaa);
  EXPECT_EQ(shownPixel(1, 0).g, 0xff);
  EXPECT_EQ(shownPixel(2, 0).g, 0x55);
}

// The 256-colour start palette: the EGA colours, 16 greys, then nine blocks of 24 hues
// (three intensities, three saturations each), then 8 blacks. Samples from every block,
// from both the rising and the falling side of each hue walk.
TEST_F(VgaTest, Mode13StartsWithTheStandard256ColourPalette) {
  setScreenMode(13);
  for (const PaletteEntry& e : kEga) expectPalette(e);
  const uint8_t greys[16] = {0x00, 0x05, 0x08, 0x0b, 0x0e, 0x11, 0x14, 0x18,
                             0x1c, 0x20, 0x24, 0x28, 0x2d, 0x32, 0x38, 0x3f};
  for (int n = 0; n < 16; ++n) expectPalette({16 + n, greys[n], greys[n], greys[n]});
  const PaletteEntry hues[] = {
      {32, 0x00, 0x00, 0x3f},  {33, 0x10, 0x00, 0x3f},  {34, 0x1f, 0x00, 0x3f},
      {35, 0x2f, 0x00, 0x3f},  {36, 0x3f, 0x00, 0x3f},  {37, 0x3f, 0x00, 0x2f},
      {39, 0x3f, 0x00, 0x10},  {40, 0x3f, 0x00, 0x00},  {41, 0x3f, 0x10, 0x00},
      {44, 0x3f, 0x3f, 0x00},  {45, 0x2f, 0x3f, 0x00},  {48, 0x00, 0x3f, 0x00},
      {49, 0x00, 0x3f, 0x10},  {52, 0x00, 0x3f, 0x3f},  {53, 0x00, 0x2f, 0x3f},
      {55, 0x00, 0x10, 0x3f},  {56, 0x1f, 0x1f, 0x3f},  {57, 0x27, 0x1f, 0x3f},
      {63, 0x3f, 0x1f, 0x27},  {79, 0x1f, 0x27, 0x3f},  {80, 0x2d, 0x2d, 0x3f},
      {81, 0x31, 0x2d, 0x3f},  {82, 0x36, 0x2d, 0x3f},  {83, 0x3a, 0x2d, 0x3f},
      {85, 0x3f, 0x2d, 0x3a},  {87, 0x3f, 0x2d, 0x31},  {103, 0x2d, 0x31, 0x3f},
      {104, 0x00, 0x00, 0x1c}, {105, 0x07, 0x00, 0x1c}, {118, 0x0e, 0x1c, 0x00},
      {128, 0x0e, 0x0e, 0x1c}, {129, 0x11, 0x0e, 0x1c}, {131, 0x18, 0x0e, 0x1c},
      {152, 0x14, 0x14, 0x1c}, {153, 0x16, 0x14, 0x1c}, {176, 0x00, 0x00, 0x10},
      {177, 0x04, 0x00, 0x10}, {200, 0x08, 0x08, 0x10}, {201, 0x0a, 0x08, 0x10},
      {224, 0x0b, 0x0b, 0x10}, {225, 0x0c, 0x0b, 0x10}, {226, 0x0d, 0x0b, 0x10},
      {227, 0x0f, 0x0b, 0x10}, {229, 0x10, 0x0b, 0x0f}, {247, 0x0b, 0x0c, 0x10},
  };
  for (const PaletteEntry& e : hues) expectPalette(e);
  for (int n = 248; n < 256; ++n) expectPalette({n, 0, 0, 0});
}

TEST_F(VgaTest, PaletteIndexMovesOnAfterEveryThirdComponent) {
  setScreenMode(12);
  setPaletteIndex(1);
  for (int i = 0; i < 3; ++i) writePaletteComponent(0);
  expectPalette({1, 0, 0, 0});
  expectPalette({2, 0x00, 0x2a, 0x00});  // untouched
  for (const int v : {10, 20, 30, 40}) writePaletteComponent(v);
  expectPalette({2, 10, 20, 30});
  expectPalette({3, 40, 0x2a, 0x2a});  // one component into the next entry

  // Values keep their low 6 bits; a new index starts again at red.
  setPaletteIndex(5);
  writePaletteComponent(64 + 7);
  setPaletteIndex(6);
  writePaletteComponent(255);
  expectPalette({5, 7, 0x00, 0x2a});
  expectPalette({6, 63, 0x15, 0x00});

  // After entry 255 the index wraps to 0.
  setPaletteIndex(255);
  for (const int v : {1, 2, 3, 4}) writePaletteComponent(v);
  expectPalette({255, 1, 2, 3});
  expectPalette({0, 4, 0, 0});

  // A mode set brings the start values back.
  setScreenMode(12);
  expectPalette({1, 0x00, 0x00, 0x2a});
  expectPalette({0, 0, 0, 0});
}

// The bulk write is the same run of single writes: from the middle of an entry, across the wrap
// from 255 to 0, with values above 63, and it leaves the index and component where they would be.
TEST_F(VgaTest, PaletteComponentsInOneWriteAreTheSingleWrites) {
  std::vector<uint8_t> values(3 * 256 + 5);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i * 37 + 11);
  auto paletteAfter = [&](bool bulk) {
    setScreenMode(13);
    setPaletteIndex(200);
    writePaletteComponent(9);  // one component into entry 200
    const uint64_t before = Vga.frameVersion;
    if (bulk) {
      writePaletteComponents(values);
    } else {
      for (uint8_t v : values) writePaletteComponent(v);
    }
    writePaletteComponent(63);  // goes where the index and component were left
    std::vector<uint8_t> state(&Vga.palette[0][0], &Vga.palette[0][0] + sizeof Vga.palette);
    state.push_back(static_cast<uint8_t>(Vga.paletteIndex));
    state.push_back(static_cast<uint8_t>(Vga.paletteComponent));
    EXPECT_EQ(Vga.frameVersion - before, values.size() + 1);
    return state;
  };
  EXPECT_EQ(paletteAfter(true), paletteAfter(false));
}

// ---- Drawing --------------------------------------------------------------------------------

TEST_F(VgaTest, PlotKeepsTheLow8BitsAndMode12ShowsHighColoursAsWhite) {
  struct Case {
    int mode, colour, stored;
  };
  const Case cases[] = {
      {12, 4, 4},     {12, 15, 15},  {12, 16, 15},  {12, 255, 15}, {12, 256, 0},
      {12, 512, 0},   {12, 271, 15}, {12, 259, 3},  {12, -1, 15},  {13, 200, 200},
      {13, 255, 255}, {13, 256, 0},  {13, 300, 44},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " colour " << c.colour);
    setScreenMode(c.mode);
    plot(10, 20, c.colour);
    EXPECT_EQ(pixel(10, 20), c.stored);
    EXPECT_EQ(readPixel(10, 20), c.stored);
  }
}

TEST_F(VgaTest, RealCoordinatesRoundToNearestHalvesToEven) {
  struct Case {
    float x, y;
    int px, py;
  };
  const Case cases[] = {
      {2.5f, 3.5f, 2, 4}, {1.5f, 0.5f, 2, 0},        {10.49f, 10.51f, 10, 11},
      {-0.5f, 7, 0, 7},   {99.5f, 100.5f, 100, 100}, {5.0001f, 6.4999f, 5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    setScreenMode(12);
    plot(c.x, c.y, 14);
    const Extent e = extentOf(14);
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(e.left, c.px);
    EXPECT_EQ(e.top, c.py);
    EXPECT_EQ(readPixel(c.x, c.y), 14);
  }
}

TEST_F(VgaTest, ReadPixelOutsideTheScreenIsMinusOne) {
  setScreenMode(13);
  fillBox(0, 0, 319, 199, 5);
  for (const auto& [x, y] : {std::pair{-1.f, 0.f},
                             {0.f, -1.f},
                             {320.f, 0.f},
                             {0.f, 200.f},
                             {319.5f, 0.f},
                             {1e9f, 1e9f}}) {
    EXPECT_EQ(readPixel(x, y), -1) << x << ", " << y;
  }
  EXPECT_EQ(readPixel(319.4f, 199.4f), 5);
}

TEST_F(VgaTest, BoxesTakeCornersInEitherOrderAndIncludeBoth) {
  const float corners[][4] = {
      {10, 20, 30, 25}, {30, 25, 10, 20}, {10, 25, 30, 20}, {30, 20, 10, 25}};
  for (const auto& c : corners) {
    SCOPED_TRACE(::testing::Message() << c[0] << "," << c[1] << " - " << c[2] << "," << c[3]);
    setScreenMode(12);
    fillBox(c[0], c[1], c[2], c[3], 4);
    const Extent filled = extentOf(4);
    EXPECT_EQ(filled.left, 10);
    EXPECT_EQ(filled.top, 20);
    EXPECT_EQ(filled.right, 30);
    EXPECT_EQ(filled.bottom, 25);
    EXPECT_EQ(filled.count, 21 * 6);

    drawBox(c[0], c[1], c[2], c[3], 9);
    const Extent outline = extentOf(9);
    EXPECT_EQ(outline.left, 10);
    EXPECT_EQ(outline.bottom, 25);
    EXPECT_EQ(outline.count, 2 * 21 + 2 * 4);
    EXPECT_EQ(pixel(20, 22), 4);  // the inside keeps the fill
  }
}

TEST_F(VgaTest, BoxCornersAreRounded) {
  setScreenMode(12);
  fillBox(0.5f, 1.5f, 2.5f, 3.5f, 6);  // 0..2, 2..4
  const Extent e = extentOf(6);
  EXPECT_EQ(e.left, 0);
  EXPECT_EQ(e.top, 2);
  EXPECT_EQ(e.right, 2);
  EXPECT_EQ(e.bottom, 4);
  EXPECT_EQ(e.count, 9);
}

// The desktop's own calls: a zero-height box is a line, a bar from x -3 to 2500 is clipped to
// the screen, the band fill with its corners upside down.
TEST_F(VgaTest, DegenerateAndOversizedBoxesAsTheDesktopDrawsThem) {
  setScreenMode(12);
  drawBox(0, 444, 636, 444, 7);
  Extent e = extentOf(7);
  EXPECT_EQ(e.left, 0);
  EXPECT_EQ(e.right, 636);
  EXPECT_EQ(e.top, 444);
  EXPECT_EQ(e.bottom, 444);
  EXPECT_EQ(e.count, 637);

  fillBox(-3, 0, 2500, 15, 8);
  e = extentOf(8);
  EXPECT_EQ(e.count, 640 * 16);
  drawBox(-3, 0, 2500, 16, 1);  // only the top and bottom edges lie on the screen
  e = extentOf(1);
  EXPECT_EQ(e.count, 640 * 2);
  EXPECT_EQ(pixel(0, 8), 8);
  EXPECT_EQ(pixel(639, 8), 8);

  fillBox(100, 120, 200, 118, 3);
  e = extentOf(3);
  EXPECT_EQ(e.top, 118);
  EXPECT_EQ(e.bottom, 120);
  EXPECT_EQ(e.count, 101 * 3);

  fillBox(0, 0, 640, 480, 2);
  EXPECT_EQ(extentOf(2).count, 640 * 480);
}

TEST_F(VgaTest, DrawingFarOffTheScreenChangesNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::function<void()> calls[] = {
      [] { plot(-1, 5, 4); },
      [] { plot(640, 5, 4); },
      [&] { plot(nan, nan, 4); },
      [] { drawLine(-100, -1, 800, -50, 4); },
      [&] { drawLine(-inf, 500, inf, 500, 4); },
      [] { fillBox(-50, -50, -1, 479, 4); },
      [] { fillBox(640, 0, 1e30f, 1e30f, 4); },
      [] { drawBox(-10, -10, 700, 500, 4); },
      [] { drawCircle(320, 240, 1e7f, 4); },
      [] { drawCircle(-100, 240, 99, 4); },
      [&] { drawCircle(nan, 240, 50, 4); },
      [&] { drawCircle(320, 240, inf, 4); },
  };
  for (const auto& call : calls) {
    setScreenMode(12);
    const uint64_t frame = Vga.frameVersion;
    call();
    EXPECT_EQ(extentOf(4).count, 0);
    EXPECT_EQ(Vga.frameVersion, frame) << "a window would present a frame that did not change";
  }
  // What lands is a change; a single point is counted as one, which a window may show later.
  const uint64_t frame = Vga.frameVersion, points = Vga.pointsPlotted;
  plot(5, 5, 4);
  EXPECT_EQ(Vga.frameVersion, frame + 1);
  EXPECT_EQ(Vga.pointsPlotted, points + 1);
  drawLine(0, 0, 10, 0, 4);
  EXPECT_EQ(Vga.frameVersion, frame + 2);
  EXPECT_EQ(Vga.pointsPlotted, points + 1);
}

TEST_F(VgaTest, LinesIncludeBothEndsAndAreTheSameEitherWay) {
  struct Case {
    float x1, y1, x2, y2;
    long count;
  };
  const Case cases[] = {
      {10, 10, 10, 10, 1}, {10, 10, 20, 10, 11}, {10, 30, 10, 10, 21},
      {0, 0, 99, 99, 100}, {5, 7, 60, 31, 56},   {3, 90, 17, 2, 89},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    setScreenMode(12);
    drawLine(c.x1, c.y1, c.x2, c.y2, 5);
    const std::vector<uint8_t> forward = frame();
    EXPECT_EQ(pixel(static_cast<int>(c.x1), static_cast<int>(c.y1)), 5);
    EXPECT_EQ(pixel(static_cast<int>(c.x2), static_cast<int>(c.y2)), 5);
    EXPECT_EQ(extentOf(5).count, c.count);
    setScreenMode(12);
    drawLine(c.x2, c.y2, c.x1, c.y1, 5);
    EXPECT_TRUE(frame() == forward);
  }
}

TEST_F(VgaTest, ClippedLinesKeepTheirCourse) {
  setScreenMode(12);
  drawLine(-100, -100, 1000, 1000, 3);
  EXPECT_EQ(extentOf(3).count, 480);
  for (int i = 0; i < 480; ++i) ASSERT_EQ(pixel(i, i), 3) << i;
}

// A circle is as wide as it is tall on the 4:3 screen: on 640x480 the pixels are square; on
// 320x200 they are 1.2 times as tall as wide, so the vertical radius is 5/6 of the horizontal.
TEST_F(VgaTest, CirclesAreRoundOnTheScreenInEveryMode) {
  struct Case {
    int mode;
    float x, y, r;
    int halfWidth, halfHeight;
  };
  const Case cases[] = {{12, 320, 240, 50, 50, 50},
                        {13, 160, 100, 50, 50, 42},
                        {13, 160, 100, 60, 60, 50},
                        {12, 100, 100, 7, 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " radius " << c.r);
    setScreenMode(c.mode);
    drawCircle(c.x, c.y, c.r, 4);
    const Extent e = extentOf(4);
    EXPECT_EQ(e.left, c.x - c.halfWidth);
    EXPECT_EQ(e.right, c.x + c.halfWidth);
    EXPECT_EQ(e.top, c.y - c.halfHeight);
    EXPECT_EQ(e.bottom, c.y + c.halfHeight);
    // Shown at 4:3 the two extents agree to within a pixel of the shown picture.
    const double shownWidth = (e.right - e.left) * (4.0 / Vga.width);
    const double shownHeight = (e.bottom - e.top) * (3.0 / Vga.height);
    EXPECT_NEAR(shownWidth / shownHeight, 1.0, 3.0 / Vga.height / shownHeight + 0.01);

    // The outline has no gaps: every pixel has a neighbour on either side along the curve,
    // so each column and each row it spans holds a pixel above and below (left and right of)
    // the centre.
    const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
    for (int x = e.left; x <= e.right; ++x) {
      bool above = false, below = false;
      for (int y = e.top; y <= e.bottom; ++y) {
        if (pixel(x, y) != 4) continue;
        above = above || y <= cy;
        below = below || y >= cy;
      }
      EXPECT_TRUE(above && below) << "column " << x;
    }
    for (int y = e.top; y <= e.bottom; ++y) {
      bool left = false, right = false;
      for (int x = e.left; x <= e.right; ++x) {
        if (pixel(x, y) != 4) continue;
        left = left || x <= cx;
        right = right || x >= cx;
      }
      EXPECT_TRUE(left && right) << "row " << y;
    }
  }
}

TEST_F(VgaTest, CirclesAreClippedAtTheEdges) {
  setScreenMode(12);
  drawCircle(0, 0, 10, 12);
  EXPECT_EQ(pixel(10, 0), 12);
  EXPECT_EQ(pixel(0, 10), 12);
  const Extent e = extentOf(12);
  EXPECT_EQ(e.left, 0);
  EXPECT_EQ(e.top, 0);
  EXPECT_EQ(e.right, 10);
  EXPECT_EQ(e.bottom, 10);

  // A radius of 0 is the centre point alone.
  drawCircle(50, 60, 0, 13);
  EXPECT_EQ(extentOf(13).count, 1);
  EXPECT_EQ(pixel(50, 60), 13);
}

TEST_F(VgaTest, GraphicsInTextModeIsAnIllegalFunctionCall) {
  std::vector<int16_t> buffer(3001);
  buffer[0] = buffer[1] = 1;
  const std::function<void()> calls[] = {
      [] { plot(1, 1, 1); },
      [] { drawLine(0, 0, 5, 5, 1); },
      [] { drawBox(0, 0, 5, 5, 1); },
      [] { fillBox(0, 0, 5, 5, 1); },
      [] { drawCircle(50, 50, 5, 1); },
      [] { readPixel(0, 0); },
      [&] { captureBlock(0, 0, 5, 5, buffer); },
      [&] { putBlock(0, 0, buffer); },
      [] {
        const uint8_t masks[] = {0, 0x10};
        plotRowMasks(0, 0, masks, 1);
      },
  };
  for (const auto& call : calls) {
    setScreenMode(0);
    EXPECT_EQ(errorRaisedBy(call), kIllegalFunctionCall);
  }
}

// ---- Blocks ---------------------------------------------------------------------------------

TEST_F(VgaTest, BlocksComeBackExactlyAndReplaceWhatWasThere) {
  for (const int mode : {12, 13}) {
    SCOPED_TRACE(mode);
    setScreenMode(mode);
    const int colours = mode == 12 ? 16 : 256;
    for (int y = 0; y < 49; ++y) {
      for (int x = 0; x < 49; ++x) plot(x + 3, y + 5, (x * 7 + y * 13 + 1) % colours);
    }
    std::vector<int16_t> buffer(3001);   // the melt's buffer holds a 49x49 block in both modes
    captureBlock(51, 53, 3, 5, buffer);  // corners in either order
    fillBox(100, 100, 160, 160, 9);
    putBlock(100, 101, buffer);
    for (int y = 0; y < 49; ++y) {
      for (int x = 0; x < 49; ++x) {
        ASSERT_EQ(pixel(100 + x, 101 + y), (x * 7 + y * 13 + 1) % colours) << x << "," << y;
      }
    }
    EXPECT_EQ(pixel(100, 100), 9);  // the row above stays
    EXPECT_EQ(pixel(149, 101), 9);  // and the column to the right
  }
}

// The buffer as the PC lays it out, a pixel at a time: mode 13 a byte a pixel, mode 12 a nibble,
// high first, two bytes to a word with the low byte first; only the block's bytes are written.
TEST_F(VgaTest, BlockBuffersHoldThePixelsInThePcsLayout) {
  for (const int mode : {12, 13}) {
    for (const int width : {1, 2, 3, 7, 8, 15, 16, 17, 33, 49, 64, 65, 200}) {
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(width));
      setScreenMode(mode);
      const int height = 5, colours = mode == 12 ? 16 : 256;
      for (int n = 0; n < Vga.width * Vga.height; ++n)
        Vga.pixels[n] = static_cast<uint8_t>((n * 37 + n / 7) % colours);
      std::vector<uint8_t> bytes;
      for (int y = 10; y < 10 + height; ++y) {
        for (int x = 3; x < 3 + width; ++x) {
          const uint8_t p = Vga.pixels[y * Vga.width + x];
          const size_t n = size_t((y - 10) * width + (x - 3));
          if (mode == 13) {
            bytes.push_back(p);
          } else if (n % 2 == 0) {
            bytes.push_back(static_cast<uint8_t>(p << 4));
          } else {
            bytes.back() |= p;
          }
        }
      }
      std::vector<int16_t> buffer(3 + (bytes.size() + 1) / 2, int16_t{0x5a5a});
      const double before = clockSeconds();
      captureBlock(3, 10, 3 + width - 1, 10 + height - 1, buffer);
      const double captured = clockSeconds();
      ASSERT_EQ(buffer[0], width);
      ASSERT_EQ(buffer[1], height);
      for (size_t k = 0; k < 2 * (buffer.size() - 2); ++k) {
        const auto word = static_cast<uint16_t>(buffer[2 + k / 2]);
        const uint8_t byte = static_cast<uint8_t>(k % 2 ? word >> 8 : word & 0xff);
        ASSERT_EQ(byte, k < bytes.size() ? bytes[k] : 0x5a) << "byte " << k;
      }
      // Back elsewhere, over other pixels: the same rows, and nothing around them changed.
      const std::vector<uint8_t> old = frame();
      putBlock(100, 50, buffer);
      const double put = clockSeconds();
      for (int y = 0; y < Vga.height; ++y) {
        for (int x = 0; x < Vga.width; ++x) {
          const bool inside = x >= 100 && x < 100 + width && y >= 50 && y < 50 + height;
          const int want =
              inside ? old[size_t((y - 40) * Vga.width + x - 97)] : old[size_t(y * Vga.width + x)];
          ASSERT_EQ(pixel(x, y), want) << x << "," << y;
        }
      }
      // A call and a pixel each, both ways.
      const double unit = 1.0 / double(pacing().unlimited ? kDefaultSpeed : pacing().speed);
      EXPECT_NEAR(captured - before, (4 + width * height) * unit, unit / 100);
      EXPECT_NEAR(put - captured, (4 + width * height) * unit, unit / 100);
    }
  }
}

// A row mask drawn at once is the plots of its points in turn: the same pixels, clipped the
// same way, and the same charges and counts.
TEST_F(VgaTest, RowMasksAreAPlotAPoint) {
  struct Case {
    const char* what;
    int mode, x, y;
    std::vector<uint8_t> masks;
    int colour;
  };
  const std::vector<uint8_t> glyph = {0x00, 0x18, 0x3c, 0x66, 0xff, 0x81, 0x00, 0xa5};
  const Case cases[] = {
      {"inside", 12, 100, 100, glyph, 14},
      {"mode 13", 13, 40, 60, glyph, 200},
      {"mode 12 shows 16-255 as 15", 12, 8, 8, glyph, 99},
      {"colour 512 is black", 12, 8, 8, glyph, 512},
      {"past the left", 12, -3, 40, glyph, 9},
      {"past the right", 12, 636, 40, glyph, 9},
      {"mode 13's right edge", 13, 315, 40, glyph, 9},
      {"past the top", 12, 20, -5, glyph, 9},
      {"past the bottom", 12, 20, 476, glyph, 9},
      {"wholly off", 12, 700, 40, glyph, 9},
      {"no rows", 12, 10, 10, {}, 9},
      {"empty rows", 12, 10, 10, {0, 0, 0}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto drawWith = [&](bool rowMasks) {
      setScreenMode(c.mode);
      for (int n = 0; n < Vga.width * Vga.height; ++n) Vga.pixels[n] = static_cast<uint8_t>(n % 7);
      const uint64_t frame0 = Vga.frameVersion, points0 = Vga.pointsPlotted;
      const double clock0 = clockSeconds();
      if (rowMasks) {
        plotRowMasks(c.x, c.y, c.masks, c.colour);
      } else {
        for (size_t r = 0; r < c.masks.size(); ++r) {
          for (int b = 0; b < 8; ++b) {
            if (c.masks[r] & (0x80 >> b)) plot(float(c.x + b), float(c.y + int(r)), c.colour);
          }
        }
      }
      return std::tuple(frame(), Vga.frameVersion - frame0, Vga.pointsPlotted - points0,
                        clockSeconds() - clock0);
    };
    const auto [pixelsPlotted, framesPlotted, pointsPlotted, secondsPlotted] = drawWith(false);
    const auto [pixels, frames, points, seconds] = drawWith(true);
    EXPECT_TRUE(pixels == pixelsPlotted);
    EXPECT_EQ(frames, framesPlotted);
    EXPECT_EQ(points, pointsPlotted);
    EXPECT_NEAR(seconds, secondsPlotted, 1e-12);
  }
}

TEST_F(VgaTest, APixelRowIsAReadAPoint) {
  const struct {
    const char* what;
    int mode, x, y, count;
  } cases[] = {
      {"inside", 12, 100, 100, 8},     {"mode 13", 13, 310, 199, 8},
      {"past the left", 12, -3, 4, 8}, {"past the right", 12, 636, 4, 8},
      {"above", 12, 0, -1, 8},         {"below", 13, 0, 200, 8},
      {"none", 12, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setScreenMode(c.mode);
    for (int n = 0; n < Vga.width * Vga.height; ++n) Vga.pixels[n] = static_cast<uint8_t>(n % 11);
    std::vector<int> one(size_t(c.count)), row(size_t(c.count));
    const double clock0 = clockSeconds();
    for (int i = 0; i < c.count; ++i) one[size_t(i)] = readPixel(float(c.x + i), float(c.y));
    const double clock1 = clockSeconds();
    readPixelRow(c.x, c.y, row);
    EXPECT_EQ(row, one);
    EXPECT_NEAR(clockSeconds() - clock1, clock1 - clock0, 1e-12);
  }
}

// Masks of the points that do not read 0, a row of eight at a time, against readPixelRow: a
// sparse picture of zeros and colours whose low bits are clear (16, 128) catches a mask that
// tests only some bits of a byte; points off the screen read -1 and so are set.
TEST_F(VgaTest, PixelMasksAreTheRowsReadBack) {
  const struct {
    const char* what;
    int mode, x, y, rows;
  } cases[] = {
      {"inside", 12, 100, 100, 16},    {"mode 13 corner", 13, 312, 184, 16},
      {"past the left", 12, -3, 4, 5}, {"past the right", 12, 636, 4, 5},
      {"above", 12, 8, -2, 6},         {"below", 13, 0, 196, 6},
      {"none", 12, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setScreenMode(c.mode);
    for (int n = 0; n < Vga.width * Vga.height; ++n) {
      const int pick = (n * 7 + n / 3) % 5;
      Vga.pixels[n] = static_cast<uint8_t>(pick == 0 ? 16 : pick == 1 ? 128 : pick == 2 ? 1 : 0);
    }
    std::vector<uint8_t> expected;
    const double clock0 = clockSeconds();
    for (int r = 0; r < c.rows; ++r) {
      int row[8];
      readPixelRow(c.x, c.y + r, row);
      uint8_t mask = 0;
      for (int b = 0; b < 8; ++b)
        if (row[b] != 0) mask |= static_cast<uint8_t>(0x80 >> b);
      expected.push_back(mask);
    }
    const double clock1 = clockSeconds();
    std::vector<uint8_t> masks(size_t(c.rows), 0x5a);
    readPixelMasks(c.x, c.y, masks);
    EXPECT_EQ(masks, expected);
    EXPECT_NEAR(clockSeconds() - clock1, clock1 - clock0, 1e-12);
  }
  setScreenMode(0);
  uint8_t mask = 0;
  EXPECT_EQ(errorRaisedBy([&] { readPixelMasks(0, 0, std::span(&mask, 1)); }),
            kIllegalFunctionCall);
}

// Masks read back after drawing known pixels, as the font capture does: a glyph printed in the
// top-left cell of each graphics mode reads back as its font's rows (a cell drawn in colour 0 on
// a coloured background as their complement), and single points as their own bits.
TEST_F(VgaTest, PixelMasksReadBackWhatWasDrawn) {
  const auto rowsOf = [](const uint8_t* glyph, int rows) {
    return std::vector<uint8_t>(glyph, glyph + rows);
  };
  const auto inverted = [](std::vector<uint8_t> rows) {
    for (uint8_t& r : rows) r = static_cast<uint8_t>(~r);
    return rows;
  };
  const auto points = [](std::vector<std::array<int, 3>> list) {
    return [list] {
      for (const auto& [x, y, colour] : list) plot(float(x), float(y), colour);
    };
  };
  const auto text = [](int row, const char* line) {
    return [=] {
      setCursor(row, 1);
      printText(line);
    };
  };
  const struct {
    const char* what;
    int mode, x, y;
    std::function<void()> draw;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"A in mode 12", 12, 0, 0, text(1, "A"), rowsOf(glyph8x16('A'), 16)},
      {"code 219 in mode 12", 12, 0, 0, text(1, "\xdb"), rowsOf(glyph8x16(219), 16)},
      {"A in mode 13", 13, 0, 0, text(1, "A"), rowsOf(glyph8x8('A'), 8)},
      {"g in mode 13, row 2", 13, 0, 8, text(2, "g"), rowsOf(glyph8x8('g'), 8)},
      {"a cell in colour 0", 12, 16, 16, [] { drawTextCell(2, 3, 'W', 0, 4); },
       inverted(rowsOf(glyph8x16('W'), 16))},
      {"points in mode 12",
       12,
       40,
       29,
       points({{40, 30, 8}, {47, 30, 15}, {43, 31, 1}}),
       {0x00, 0x81, 0x10, 0x00}},
      {"points in mode 13",
       13,
       312,
       198,
       points({{319, 199, 255}, {315, 199, 128}, {312, 198, 2}, {313, 198, 16}}),
       {0xc0, 0x11}},
      {"a line in mode 13", 13, 8, 4, [] { drawLine(8, 5, 15, 5, 7); }, {0x00, 0xff, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setScreenMode(c.mode);
    c.draw();
    std::vector<uint8_t> masks(c.expected.size(), 0x5a);
    readPixelMasks(c.x, c.y, masks);
    EXPECT_EQ(masks, c.expected);
  }
}

TEST_F(VgaTest, BlocksMustFitTheScreenAndTheBuffer) {
  setScreenMode(13);
  // A 10x10 block of mode 13 takes 2 words of size and 50 words of pixels.
  std::vector<int16_t> exact(52), short1(51), large(3001);
  struct Case {
    const char* what;
    std::function<void()> call;
    int error;
  };
  const Case cases[] = {
      {"fits exactly", [&] { captureBlock(0, 0, 9, 9, exact); }, 0},
      {"a word short", [&] { captureBlock(0, 0, 9, 9, short1); }, kIllegalFunctionCall},
      {"right edge", [&] { captureBlock(310, 0, 319, 9, large); }, 0},
      {"past the right", [&] { captureBlock(311, 0, 320, 9, large); }, kIllegalFunctionCall},
      {"past the bottom", [&] { captureBlock(0, 195, 5, 200, large); }, kIllegalFunctionCall},
      {"above the top", [&] { captureBlock(0, -1, 5, 5, large); }, kIllegalFunctionCall},
      {"put at the corner", [&] { putBlock(310, 190, exact); }, 0},
      {"put one past", [&] { putBlock(311, 190, exact); }, kIllegalFunctionCall},
      {"put one below", [&] { putBlock(310, 191, exact); }, kIllegalFunctionCall},
      {"put left of the screen", [&] { putBlock(-1, 0, exact); }, kIllegalFunctionCall},
      {"put from a short buffer", [&] { putBlock(0, 0, std::span(exact).first(51)); },
       kIllegalFunctionCall},
      {"put without a size", [&] { putBlock(0, 0, std::span(exact).first(1)); },
       kIllegalFunctionCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorRaisedBy(c.call), c.error);
  }
  // A refused put changes nothing.
  setScreenMode(13);
  large[0] = 5, large[1] = 5;
  std::fill(large.begin() + 2, large.end(), int16_t{0x0707});
  EXPECT_EQ(errorRaisedBy([&] { putBlock(316, 0, large); }), kIllegalFunctionCall);
  EXPECT_EQ(extentOf(7).count, 0);
}

// ---- The mode 13 frame buffer ---------------------------------------------------------------

TEST_F(VgaTest, VideoBytesGoToTheFrameBufferAndNoFurther) {
  setScreenMode(13);
  writeVideoByte(0, 1);
  writeVideoByte(105 * 320 + 17, 300);  // low 8 bits: 44
  writeVideoByte(63999, 255);
  EXPECT_EQ(pixel(0, 0), 1);
  EXPECT_EQ(pixel(17, 105), 44);
  EXPECT_EQ(pixel(319, 199), 255);

  const std::vector<uint8_t> before = frame();
  for (const int32_t offset : {64000, 64001, 65535, 70000, 307199, -1, -64000}) {
    writeVideoByte(offset, 9);
  }
  EXPECT_TRUE(frame() == before);

  setScreenMode(12);
  writeVideoByte(10, 9);
  EXPECT_EQ(extentOf(9).count, 0);
}

}  // namespace
}  // namespace zavo
