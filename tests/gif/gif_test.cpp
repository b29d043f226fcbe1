// showGifPicture: the name rules, the refusals, the palette and background, the raster and the
// code streams' edge cases, on pictures made by the project's GIF writer.
#include "gif/gif.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/pacing.h"
#include "console/transcript.h"
#include "tests/gif/channel.h"
#include "tests/support/harness.h"
#include "tools/gifwriter.h"

namespace zavo {
namespace {

using PixelRule = std::function<int(int x, int y)>;

// A colour that differs for neighbouring columns and rows, so a skipped or shifted pixel shows.
int pattern(int x, int y) {
  return (x * 7 + y * 29 + (x / 16) * 5) & 255;
}

// A picture of the pattern, with a grey-ramp palette and background 255 (never in the pattern's
// first pixels).
GifPicture patternPicture(int width, int height, int left = 0, int top = 0) {
  GifPicture p;
  p.left = left;
  p.top = top;
  p.width = width;
  p.height = height;
  p.background = 3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.pixels.push_back(static_cast<uint8_t>(pattern(x, y)));
  }
  return p;
}

// A picture whose image data are the given codes, packed as the decoder reads them.
GifPicture codePicture(int minCodeSize, const std::vector<int>& codes, int width = 320,
                       int height = 200) {
  GifPicture p;
  p.width = width;
  p.height = height;
  p.minCodeSize = minCodeSize;
  p.background = 200;
  LzwCodePacker packer(minCodeSize);
  for (int code : codes) packer.put(code);
  p.useCodeStream = true;
  p.codeStream = packer.bytes();
  return p;
}

class GifTest : public testing::ProgramTest {
 protected:
  // Shows the picture from P.GIF; -1 when showGifPicture returned, else the end status.
  int show(const std::string& bytes, const std::string& name = "P.GIF") {
    writeFile(name, bytes);
    return run([&] { showGifPicture(name); });
  }
  int show(const GifPicture& picture) { return show(writeGif(picture)); }

  // Every pixel of the 320x200 screen against the rule; reports the first few that differ.
  static void expectScreen(const PixelRule& expected) {
    ASSERT_EQ(Vga.mode, 13);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        int want = expected(x, y) & 255;
        if (Vga.pixels[y * 320 + x] != want && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(Vga.pixels[y * 320 + x])
                        << ", expected " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  // The picture of a pattern image: the pattern where the image lies and rows shown.
  static PixelRule imageOver(int background, int left, int top, int width, int rows) {
    return [=](int x, int y) {
      bool inside = x >= left && x < left + width && y >= top && y < top + rows;
      return inside ? pattern(x - left, y - top) : background;
    };
  }
};

// ---- Names ------------------------------------------------------------------------------------

TEST_F(GifTest, NameWithoutADotGetsGifAppendedAndOthersAreOpenedUnchanged) {
  struct Case {
    std::string given, opened;
  } cases[] = {{"pic", "pic.gif"},
               {"PIC", "PIC.gif"},
               {"pic.img", "pic.img"},
               {"pic.", "pic."},
               {"sub\\..\\pic", "pic"}};
  std::filesystem::create_directory(dir / "sub");
  const std::string bytes = writeGif(patternPicture(4, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.is_regular_file()) std::filesystem::remove(entry.path());
    }
    writeFile(c.opened, bytes);
    setScreenMode(12);
    EXPECT_EQ(run([&] { showGifPicture(c.given); }), -1);
    EXPECT_EQ(pixel(1, 0), pattern(1, 0));
    // A binary open creates a missing file, so a wrong name would leave an empty one beside.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{c.opened});
  }
}

TEST_F(GifTest, EmptyNameAsksForOne) {
  writeFile("answer.gif", writeGif(patternPicture(3, 2)));
  useEvents("type answer\nkey enter\n");
  EXPECT_EQ(run([] { showGifPicture(""); }), -1);
  EXPECT_EQ(transcript(), "GIF file? answer\n");
  expectScreen(imageOver(3, 0, 0, 3, 2));
}

TEST_F(GifTest, EmptyAnswerEndsTheProgramWithoutAMessage) {
  useEvents("key enter\n");
  EXPECT_EQ(run([] { showGifPicture(""); }), 0);
  EXPECT_EQ(transcript(), "GIF file? \n");
  EXPECT_EQ(Vga.mode, 12);
}

// ---- Refusals: a message on the caller's screen, then the end of the program -----------------

TEST_F(GifTest, FilesOutsideTheSubsetAreRefusedOnTheCallersScreen) {
  auto with = [](const std::function<void(GifPicture&)>& change) {
    GifPicture p = patternPicture(8, 8);
    change(p);
    return writeGif(p);
  };
  const std::string good = writeGif(patternPicture(8, 8));
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"GIF89a", with([](GifPicture& p) { p.signature = "GIF89a"; }), "Not a GIF87a file."},
      {"case counts", with([](GifPicture& p) { p.signature = "gif87a"; }), "Not a GIF87a file."},
      {"shorter than a signature", "GIF8", "Not a GIF87a file."},
      {"empty file", "", "Not a GIF87a file."},
      {"reserved byte", with([](GifPicture& p) { p.reserved = 1; }), "Bad screen descriptor."},
      {"trailer first", with([](GifPicture& p) { p.rawBlocks = ";"; }), "Unknown extension type."},
      {"other separator", with([](GifPicture& p) { p.rawBlocks = "X"; }),
       "Unknown extension type."},
      {"ends before the image", good.substr(0, 13 + 3 * 256), "Unknown extension type."},
      {"local colour table", with([](GifPicture& p) { p.localTable = true; }),
       "Can't handle local colormaps."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetTranscript();
    setScreenMode(12);
    EXPECT_EQ(show(c.bytes), kPictureRefused);
    EXPECT_EQ(transcript(), std::string(c.message) + "\n");
    EXPECT_EQ(Vga.mode, 12);
    EXPECT_FALSE(testing::channelOneOpen());
  }
}

TEST_F(GifTest, RefusalIsPrintedInTheCallersTextMode) {
  GifPicture p = patternPicture(8, 8);
  p.signature = "GIF89a";
  setScreenMode(0);
  EXPECT_EQ(show(writeGif(p)), kPictureRefused);
  EXPECT_EQ(Vga.mode, 0);
  EXPECT_EQ(Vga.pages[0][0].character, 'N');
}

TEST_F(GifTest, MissingFileIsCreatedEmptyAndRefused) {
  EXPECT_EQ(run([] { showGifPicture("nothere"); }), kPictureRefused);
  EXPECT_EQ(transcript(), "Not a GIF87a file.\n");
  EXPECT_TRUE(fileExists("nothere.gif"));
  EXPECT_EQ(readFile("nothere.gif"), "");
}

// ---- Palette and background --------------------------------------------------------------------

TEST_F(GifTest, GlobalTableLoadsThePaletteDividedByFourAndTheRestKeepsModeThirteens) {
  setScreenMode(13);
  uint8_t start[256][3];
  std::memcpy(start, Vga.palette, sizeof start);
  setScreenMode(12);

  GifPicture p = patternPicture(2, 2, 10, 10);
  p.tableBits = 1;  // four entries
  p.palette = {255, 128, 3, 4, 7, 252, 0, 1, 2, 100, 200, 64};
  p.background = 2;
  EXPECT_EQ(show(p), -1);
  const uint8_t expected[4][3] = {{63, 32, 0}, {1, 1, 63}, {0, 0, 0}, {25, 50, 16}};
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) {
      int want = i < 4 ? expected[i][k] : start[i][k];
      EXPECT_EQ(Vga.palette[i][k], want) << "entry " << i << " component " << k;
    }
  }
  expectScreen(imageOver(2, 10, 10, 2, 2));
  EXPECT_FALSE(testing::channelOneOpen());
}

TEST_F(GifTest, WithoutAGlobalTableThePaletteStaysAndTheBackgroundIsStillFilled) {
  setScreenMode(13);
  uint8_t start[256][3];
  std::memcpy(start, Vga.palette, sizeof start);
  setScreenMode(12);

  GifPicture p = patternPicture(5, 3, 100, 50);
  p.globalTable = false;
  p.background = 77;
  EXPECT_EQ(show(p), -1);
  EXPECT_EQ(std::memcmp(Vga.palette, start, sizeof start), 0);
  expectScreen(imageOver(77, 100, 50, 5, 3));
}

TEST_F(GifTest, ExtensionsWithAndWithoutDataAreSkipped) {
  GifPicture p = patternPicture(6, 4, 1, 2);
  p.extensions = {{0xF9, {"\x04\x00\x00\x00", std::string(255, 'x'), "ab"}},
                  {0xFE, {}},
                  {0x01, {std::string(1, '\0')}}};
  EXPECT_EQ(show(p), -1);
  expectScreen(imageOver(3, 1, 2, 6, 4));
}

// ---- Raster -------------------------------------------------------------------------------------

TEST_F(GifTest, ColumnsFrom320OnAreDroppedAndRowsStayAligned) {
  GifPicture p = patternPicture(400, 30);
  EXPECT_EQ(show(p), -1);
  expectScreen(imageOver(3, 0, 0, 320, 30));

  GifPicture shifted = patternPicture(100, 20, 250, 7);
  EXPECT_EQ(show(shifted), -1);
  expectScreen(
      [](int x, int y) { return x >= 250 && y >= 7 && y < 27 ? pattern(x - 250, y - 7) : 3; });
}

TEST_F(GifTest, PlainImageTallerThanTheScreenStopsAtRow200AndClosesTheFile) {
  GifPicture p = patternPicture(320, 260);
  // No end code: were the decoder to read on, it would reach the terminator and fail.
  p.lzw.endCode = false;
  EXPECT_EQ(show(p), -1);
  expectScreen(imageOver(3, 0, 0, 320, 200));
  EXPECT_FALSE(testing::channelOneOpen());
}

// The file is read as the picture is shown: what follows the picture is never read, even a
// gigabyte of it (a sparse file, which costs the disk nothing, and would cost that much memory
// if it were read whole).
TEST_F(GifTest, APictureIsReadAsItIsShown) {
  writeFile("P.GIF", writeGif(patternPicture(320, 200)));
  std::filesystem::resize_file(dir / "P.GIF", 1ull << 30);
  auto peakKilobytes = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  const long before = peakKilobytes();
  EXPECT_EQ(run([] { showGifPicture("P.GIF"); }), -1);
  expectScreen(imageOver(3, 0, 0, 320, 200));
  EXPECT_LT(peakKilobytes() - before, 64 * 1024);
}

TEST_F(GifTest, InterlacedImageTallerThanTheScreenShowsOnlyItsFirstPass) {
  GifPicture p = patternPicture(320, 260);
  p.interlaced = true;
  p.lzw.endCode = false;
  EXPECT_EQ(show(p), -1);
  expectScreen([](int x, int y) { return y % 8 == 0 ? pattern(x, y) : 3; });
  EXPECT_FALSE(testing::channelOneOpen());
}

TEST_F(GifTest, InterlacedImagesLandEachPassOnItsRows) {
  struct Case {
    int left, top, width, height;
  } cases[] = {{0, 10, 40, 30}, {5, 0, 17, 2}, {0, 3, 9, 1}, {300, 190, 30, 9}, {2, 0, 3, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "top " << c.top << " height " << c.height);
    GifPicture p = patternPicture(c.width, c.height, c.left, c.top);
    p.interlaced = true;
    EXPECT_EQ(show(p), -1);
    expectScreen(imageOver(3, c.left, c.top, c.width, c.height));
  }
}

// A picture on background 0 leaves the next mode set only the rows it covered to clear: what
// it drew, spills and a picture cut off halfway through a row included, is gone after it, and
// the next picture shows on a clean screen.
TEST_F(GifTest, TheNextModeSetClearsEverythingAPictureOnBackground0Drew) {
  struct Case {
    const char* what;
    int left, top, width, height;
    bool interlaced, cutShort;
  } cases[] = {
      {"low on the screen", 3, 150, 60, 30, false, false},
      {"interlaced", 0, 10, 41, 33, true, false},
      {"the last row, full width", 0, 199, 320, 1, false, false},
      {"wider and taller than the screen", 100, 180, 400, 40, false, false},
      {"cut off inside its data", 7, 120, 90, 20, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GifPicture p = patternPicture(c.width, c.height, c.left, c.top);
    p.background = 0;
    p.interlaced = c.interlaced;
    std::string bytes = writeGif(p);
    if (c.cutShort) bytes.resize(bytes.size() / 2);
    writeFile("P.GIF", bytes);
    const int error = testing::errorRaisedBy([&] { run([] { showGifPicture("P.GIF"); }); });
    EXPECT_EQ(error != 0, c.cutShort) << "error " << error;
    closeAllFiles();
    ASSERT_NE(std::count(Vga.pixels, Vga.pixels + 320 * 200, 0), 320 * 200) << "nothing drawn";
    setScreenMode(13);
    EXPECT_EQ(std::count(Vga.pixels, Vga.pixels + sizeof Vga.pixels, 0), sizeof Vga.pixels);

    GifPicture next = patternPicture(20, 10, 5, 2);
    next.background = 0;
    EXPECT_EQ(show(next), -1);
    expectScreen(imageOver(0, 5, 2, 20, 10));
  }
}

TEST_F(GifTest, InterlacedAtTop10DrawsItsSecondPassFromRow14) {
  // Rows written in stream order; each row's colour is its place in the stream.
  GifPicture p;
  p.top = 10;
  p.width = 1;
  p.height = 16;
  p.interlaced = true;
  p.useCodeStream = true;
  std::vector<uint8_t> streamOrder;
  for (int i = 0; i < 16; ++i) streamOrder.push_back(static_cast<uint8_t>(100 + i));
  p.codeStream = encodeLzw(streamOrder, 8);
  EXPECT_EQ(show(p), -1);
  // Pass 1: rows 10, 18; pass 2: 14, 22; pass 3: 12, 16, 20, 24; pass 4: the odd rows.
  const int rows[16] = {10, 18, 14, 22, 12, 16, 20, 24, 11, 13, 15, 17, 19, 21, 23, 25};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pixel(0, rows[i]), 100 + i) << "stream row " << i;
}

TEST_F(GifTest, DataBeyondTheLastRowGoOnBelowTheImage) {
  GifPicture p;
  p.left = 4;
  p.top = 6;
  p.width = 3;
  p.height = 2;
  p.useCodeStream = true;
  std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // four rows of three
  p.codeStream = encodeLzw(rows, 8);
  EXPECT_EQ(show(p), -1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(pixel(4 + i % 3, 6 + i / 3), i + 1);
}

// ---- Code streams -------------------------------------------------------------------------------

TEST_F(GifTest, ClearThenEndDrawsOnePixelOfTheEndCode) {
  GifPicture p = codePicture(8, {256, 257});
  p.left = 30;
  p.top = 40;
  EXPECT_EQ(show(p), -1);
  expectScreen([](int x, int y) { return x == 30 && y == 40 ? 257 : 200; });
  EXPECT_FALSE(testing::channelOneOpen());
}

TEST_F(GifTest, StreamWithoutALeadingClearStartsFromPreviousCodeZero) {
  // 65 makes entry 258 = (0, 65); 258 is then 0 followed by 65.
  EXPECT_EQ(show(codePicture(8, {65, 258, 257})), -1);
  expectScreen([](int x, int y) {
    const int first[3] = {65, 0, 65};
    return y == 0 && x < 3 ? first[x] : 200;
  });
}

TEST_F(GifTest, CodeGreaterThanNextCodeEndsThePictureQuietly) {
  // After 1, 2 next code is 259: 300 is beyond it; what follows is never read.
  GifPicture p = codePicture(8, {256, 1, 2, 300, 3, 257});
  p.terminator = false;
  p.trailer = false;
  EXPECT_EQ(show(p), -1);
  EXPECT_EQ(transcript(), "");
  expectScreen([](int x, int y) { return y == 0 && x < 2 ? x + 1 : 200; });
  EXPECT_FALSE(testing::channelOneOpen());
}

TEST_F(GifTest, CodeAfterAClearIsUsedUncheckedEvenPointingForward) {
  // 300 after the clear draws 300 AND 255 = 44. Then 258 = next code: the first pixel (300)
  // is stacked and the chain of 300 walked: its entry was never made, so it is (0, 0).
  EXPECT_EQ(show(codePicture(8, {256, 300, 258, 257})), -1);
  expectScreen([](int x, int y) {
    const int first[4] = {44, 0, 0, 44};
    return y == 0 && x < 4 ? first[x] : 200;
  });
}

TEST_F(GifTest, ClearAfterAClearDrawsTheClearCode) {
  EXPECT_EQ(show(codePicture(2, {4, 4, 1, 7, 5})), -1);
  // 4 (the clear code) draws 4; 1 makes entry 6 = (4, 1); 7 = next code: 1 then 1.
  expectScreen([](int x, int y) {
    const int first[4] = {4, 1, 1, 1};
    return y == 0 && x < 4 ? first[x] : 200;
  });
}

TEST_F(GifTest, NoisePicturesFillTheTableWithAndWithoutAClearWhenFull) {
  GifPicture p;
  p.width = 320;
  p.height = 200;
  uint32_t state = 12345;
  for (int i = 0; i < 320 * 200; ++i) {
    state = state * 1103515245 + 12345;
    p.pixels.push_back(static_cast<uint8_t>((state >> 16) % 97));
  }
  for (bool clearWhenFull : {true, false}) {
    SCOPED_TRACE(clearWhenFull ? "clear when full" : "frozen table");
    p.lzw.clearWhenFull = clearWhenFull;
    EXPECT_EQ(show(p), -1);
    expectScreen([&](int x, int y) { return p.pixels[y * 320 + x]; });
  }
}

TEST_F(GifTest, WidthReturnsToTheInitialWidthAfterAClearOfAFullTable) {
  // 3900 codes of 1 fill the table at code 4095 and go on at 12 bits; after the clear the codes
  // are 9 bits wide again.
  std::vector<int> codes = {256};
  codes.insert(codes.end(), 3900, 1);
  for (int code : {256, 7, 9, 257}) codes.push_back(code);
  GifPicture p = codePicture(8, codes, 320, 100);
  EXPECT_EQ(show(p), -1);
  expectScreen([](int x, int y) {
    int at = y * 320 + x;
    return at < 3900 ? 1 : at == 3900 ? 7 : at == 3901 ? 9 : 200;
  });
}

TEST_F(GifTest, FlatPicturesWithLongStringsAreExact) {
  struct Case {
    int width, height, left, top;
    bool interlaced;
  } cases[] = {{320, 200, 0, 0, false},
               {640, 480, 0, 0, false},
               {200, 150, 60, 25, true},
               {1, 300, 319, 0, false},
               {333, 60, 3, 130, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    GifPicture p;
    p.width = c.width;
    p.height = c.height;
    p.left = c.left;
    p.top = c.top;
    p.interlaced = c.interlaced;
    p.background = 250;
    auto flat = [](int x, int y) { return (x / 50 + y / 40) % 3 + (x == y ? 9 : 0); };
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) p.pixels.push_back(static_cast<uint8_t>(flat(x, y)));
    }
    EXPECT_EQ(show(p), -1);
    expectScreen([&](int x, int y) {
      bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
      return inside ? flat(x - c.left, y - c.top) : 250;
    });
  }
}

// ---- Endings ------------------------------------------------------------------------------------

TEST_F(GifTest, EmptySubBlockWhileBitsAreNeededIsAnIllegalFunctionCallWithTheFileOpen) {
  auto expectIllegal = [&](const std::string& bytes) {
    writeFile("P.GIF", bytes);
    EXPECT_EQ(testing::errorRaisedBy([&] { run([] { showGifPicture("P.GIF"); }); }),
              kIllegalFunctionCall)
        << "no error";
    EXPECT_TRUE(testing::channelOneOpen());
    closeAllFiles();
  };
  {
    SCOPED_TRACE("no end code before the terminator");
    GifPicture p = patternPicture(8, 4);
    p.lzw.endCode = false;
    expectIllegal(writeGif(p));
    expectScreen(imageOver(3, 0, 0, 8, 4));
  }
  {
    SCOPED_TRACE("the file ends inside the image data");
    GifPicture p = codePicture(8, {256, 100, 100, 100, 100, 100, 100, 100, 100, 100, 257});
    std::string bytes = writeGif(p);
    // Keep the length byte (13) and three data bytes: the third code keeps the low six bits of
    // 100 (36); the ten missing bytes read as zero bits, eight codes 0, and then the next length
    // byte, past the end, reads as 0.
    size_t lengthByte = bytes.size() - 1 - 1 - p.codeStream.size() - 1;
    ASSERT_EQ(bytes[lengthByte], 13);
    expectIllegal(bytes.substr(0, lengthByte + 1 + 3));
    expectScreen([](int x, int y) {
      if (y != 0 || x > 9) return 200;
      return x == 0 ? 100 : x == 1 ? 36 : 0;
    });
  }
}

TEST_F(GifTest, EndCodeInTheLastByteNeverTouchesTheTerminator) {
  // With the end code as the stream's last bits, a reader that looked ahead would meet the
  // empty terminator sub-block; here the trailer and terminator are missing altogether.
  for (int blockSize : {1, 2, 7, 8, 9, 255}) {
    SCOPED_TRACE(blockSize);
    GifPicture p = patternPicture(37, 11);
    p.subBlockSize = blockSize;
    p.terminator = false;
    p.trailer = false;
    EXPECT_EQ(show(p), -1);
    expectScreen(imageOver(3, 0, 0, 37, 11));
  }
}

TEST_F(GifTest, MinimumCodeSizeAbove11ShowsOnlyTheBackground) {
  for (int m : {12, 13, 255}) {
    SCOPED_TRACE(m);
    GifPicture p = codePicture(8, {256, 1, 2, 257});
    p.minCodeSize = m;
    EXPECT_EQ(show(p), -1);
    expectScreen([](int, int) { return 200; });
    EXPECT_FALSE(testing::channelOneOpen());
  }
}

TEST_F(GifTest, EveryMinimumCodeSizeFrom2To11) {
  for (int m = 2; m <= 11; ++m) {
    SCOPED_TRACE(m);
    GifPicture p;
    p.width = 300;
    p.height = 120;
    p.minCodeSize = m;
    uint32_t state = static_cast<uint32_t>(m) + 1;
    int colours = 1 << std::min(m, 8);
    for (int i = 0; i < p.width * p.height; ++i) {
      state = state * 1664525 + 1013904223;
      int run = (state >> 28) == 0 ? 0 : 1;
      p.pixels.push_back(run && !p.pixels.empty() ? p.pixels.back()
                                                  : static_cast<uint8_t>((state >> 8) % colours));
    }
    EXPECT_EQ(show(p), -1);
    expectScreen([&](int x, int y) { return x < 300 && y < 120 ? p.pixels[y * 300 + x] : 0; });
  }
}

TEST_F(GifTest, LoopingChainEndsThePictureWithWhatIsDrawn) {
  // After the clear, 300 points forward; 42 codes later entry 300 is made from 258, whose prefix
  // is 300: the chain of 300 loops and never reaches a root.
  std::vector<int> codes = {256, 300, 65};
  for (int i = 0; i < 40; ++i) codes.push_back(66);
  codes.push_back(258);
  codes.push_back(67);
  codes.push_back(300);
  codes.push_back(68);
  codes.push_back(257);
  GifPicture p = codePicture(8, codes, 320, 10);
  p.terminator = false;
  EXPECT_EQ(show(p), -1);
  // 44, 65, forty 66, then 258 = 0 0 65 (its chain runs through the never-made 300), then 67.
  std::vector<int> drawn = {44, 65};
  for (int i = 0; i < 40; ++i) drawn.push_back(66);
  for (int v : {0, 0, 65, 67}) drawn.push_back(v);
  expectScreen(
      [&](int x, int y) { return y == 0 && x < static_cast<int>(drawn.size()) ? drawn[x] : 200; });
  EXPECT_FALSE(testing::channelOneOpen());
}

TEST_F(GifTest, PacingChargesEachPixelShownAsOneVideoByte) {
  // The same picture once with 320 x 20 of its pixels on the screen and once with none.
  auto clockAfter = [&](int left) {
    resetPacing();
    EXPECT_EQ(show(patternPicture(400, 50, left, 180)), -1);
    return clockSeconds();
  };
  double shown = clockAfter(0);
  double dropped = clockAfter(320);
  double perPixel = static_cast<double>(cost::kCall + cost::kPixel) / pacing().speed;
  EXPECT_NEAR(shown - dropped, 320 * 20 * perPixel, perPixel / 2);
}

// The mode set leaves every pixel 0, so a background of 0 is not filled again: the skip must
// charge the fill it did not make, or a picture's background would change the run's clock.
TEST_F(GifTest, ABackgroundOfZeroIsChargedAsTheFillItSkips) {
  auto clockWith = [&](int background) {
    GifPicture p = patternPicture(20, 10, 5, 5);
    p.background = background;
    resetPacing();
    EXPECT_EQ(show(p), -1);
    return clockSeconds();
  };
  EXPECT_EQ(clockWith(0), clockWith(3));
}

}  // namespace
}  // namespace zavo
