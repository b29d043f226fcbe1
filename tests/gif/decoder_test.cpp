// decodeImage on its own: image data from a byte span, rows into a frame of the test's own, so
// that what lies around the picture (memory after the span, the frame's pixels outside the
// image, the bytes after the frame) can hold values of its own that the decoder must leave be.
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "gif/bytes.h"
#include "gif/lzw.h"
#include "gif/rows.h"
#include "tests/support/harness.h"
#include "tools/gifwriter.h"

namespace zavo {
namespace {

constexpr int kFrameBytes = kFrameWidth * kFrameHeight;
constexpr int kAfterFrame = 64;  // bytes after the frame the test watches (the sink may use 8)
constexpr uint8_t kBackground = 200;

// A frame whose every byte outside the image differs from its neighbours, with background where
// the image goes, as the decoder expects.
std::vector<uint8_t> guardedFrame(const ImageDescriptor& image) {
  std::vector<uint8_t> frame(kFrameBytes + kAfterFrame);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + 3);
  for (int y = image.top; y < std::min(image.top + image.height, kFrameHeight); ++y) {
    for (int x = image.left; x < std::min(image.left + image.width, kFrameWidth); ++x)
      frame[size_t(y * kFrameWidth + x)] = kBackground;
  }
  return frame;
}

RowSink sinkOver(std::vector<uint8_t>& frame, void (*shown)(int64_t) = nullptr) {
  RowSink sink;
  sink.frame = frame.data();
  sink.background = kBackground;
  sink.shown = shown;
  return sink;
}

TEST(GifDecoder, ASpanEndsWhereItEndsThoughMemoryGoesOn) {
  // Minimum code size 2: clear 4, end 5, codes of 3 bits packed from the lowest bit up.
  const uint8_t data[] = {
      0x02,  // a sub-block of 2 bytes
      0x8C,  // bits 0-2: 4 (clear); 3-5: 1; 6-7: the low two bits of 2
      0x0A,  // bit 0: the high bit of 2; 1-3: 5 (end)
      0x00,  // the terminator
  };
  ImageDescriptor image;
  image.left = 10;
  image.top = 3;
  image.width = 8;
  image.height = 1;
  image.minCodeSize = 2;
  auto row = [](const std::vector<uint8_t>& frame) {
    return std::vector<uint8_t>(frame.begin() + 3 * kFrameWidth + 10,
                                frame.begin() + 3 * kFrameWidth + 18);
  };
  const uint8_t B = kBackground;
  {
    SCOPED_TRACE("whole");
    std::vector<uint8_t> frame = guardedFrame(image);
    RowSink sink = sinkOver(frame);
    ByteSource source = spanSource(data);
    EXPECT_EQ(decodeImage(image, source, sink), ImageEnd::finished);
    EXPECT_EQ(row(frame), (std::vector<uint8_t>{1, 2, B, B, B, B, B, B}));
  }
  {
    // The span stops after the first data byte; the memory after it holds ones. Read as zeros,
    // the missing bits give code 2's high bit 0, then codes 0 (3 bits, and 4 once entry 7 is
    // made), and the length byte after them 0: the data run dry at bit 16.
    SCOPED_TRACE("cut short");
    uint8_t memory[8] = {data[0], data[1], 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> frame = guardedFrame(image);
    RowSink sink = sinkOver(frame);
    ByteSource source = spanSource(std::span<const uint8_t>(memory, 2));
    EXPECT_EQ(decodeImage(image, source, sink), ImageEnd::outOfData);
    EXPECT_EQ(row(frame), (std::vector<uint8_t>{1, 2, 0, 0, B, B, B, B}));
  }
}

// The sink is told of each run of pixels once they are on the frame for good: the screen may be
// presented right then. So at every call each byte of the frame, and of what follows it, holds
// either what it held before the picture or what it holds after it, never a spill.
struct ShownCheck {
  const std::vector<uint8_t>* frame = nullptr;
  std::vector<uint8_t> before, after;
  int64_t pixels = 0;
  int calls = 0, wrongCalls = 0;
};
ShownCheck Check;

void checkShown(int64_t pixels) {
  Check.pixels += pixels;
  ++Check.calls;
  for (size_t i = 0; i < Check.before.size(); ++i) {
    const uint8_t now = (*Check.frame)[i];
    if (now != Check.before[i] && now != Check.after[i]) {
      ++Check.wrongCalls;
      return;
    }
  }
}

TEST(GifDecoder, RowsReachTheFrameWholeAndNothingAroundThemChanges) {
  struct Case {
    const char* what;
    int left, top, width, height;
    bool interlaced;
    size_t cutAt;  // image data bytes kept; 0: all
  } cases[] = {
      {"over the right and bottom edges", 300, 185, 40, 30, false, 0},
      {"the whole frame, interlaced", 0, 0, 320, 200, true, 0},
      {"wider than the frame", 5, 190, 400, 3, false, 0},
      {"runs dry within a row", 17, 40, 150, 20, false, 900},
      {"one column at the right edge", 319, 0, 1, 200, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageDescriptor image{c.left, c.top, c.width, c.height, c.interlaced, 8};
    std::vector<uint8_t> pixels;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x)
        pixels.push_back(static_cast<uint8_t>((x * 7 + y * 29 + (x / 16) * 5) % 199));
    }
    const std::vector<uint8_t> order =
        c.interlaced ? interlacedOrder(pixels, c.width, c.height) : pixels;
    std::string data = subBlocks(encodeLzw(order, 8));
    if (c.cutAt > 0) data.resize(c.cutAt);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()),
                                         data.size());
    const ImageEnd expectedEnd = c.cutAt > 0 ? ImageEnd::outOfData : ImageEnd::finished;

    // Once to learn the frame after the picture, once more to watch it being drawn.
    std::vector<uint8_t> frame = guardedFrame(image);
    Check = ShownCheck{};
    Check.before = frame;
    RowSink first = sinkOver(frame);
    ByteSource source = spanSource(bytes);
    ASSERT_EQ(decodeImage(image, source, first), expectedEnd);
    Check.after = frame;
    Check.frame = &frame;
    frame = Check.before;
    RowSink watched = sinkOver(frame, checkShown);
    source = spanSource(bytes);
    ASSERT_EQ(decodeImage(image, source, watched), expectedEnd);
    EXPECT_EQ(frame, Check.after);
    EXPECT_GT(Check.calls, 0);
    EXPECT_EQ(Check.wrongCalls, 0);

    // The frame after the picture: the image's visible part, the rest as it was.
    const int right = std::min(c.left + c.width, kFrameWidth);
    const int bottom = std::min(c.top + c.height, kFrameHeight);
    int64_t changed = 0, wrong = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
      const int x = static_cast<int>(i) % kFrameWidth, y = static_cast<int>(i) / kFrameWidth;
      const bool inside =
          i < size_t(kFrameBytes) && x >= c.left && x < right && y >= c.top && y < bottom;
      if (!inside) {
        wrong += frame[i] != Check.before[i];
      } else if (c.cutAt == 0) {
        wrong += frame[i] != pixels[size_t((y - c.top) * c.width + x - c.left)];
      }
      changed += frame[i] != Check.before[i];
    }
    EXPECT_EQ(wrong, 0);
    // Each pixel drawn is told of once: no pattern pixel is the background, so those are the
    // bytes that changed, and all of the image's visible part when the data are whole.
    EXPECT_EQ(Check.pixels, changed);
    if (c.cutAt == 0) {
      EXPECT_EQ(changed, int64_t{right - c.left} * (bottom - c.top));
    }
  }
}

// What the sink is told a row may write, as the row opens, covers every byte the row goes on to
// change, spills included: at each opening and at the end, every byte of the frame and of what
// follows it that differs from before the picture lies in what was declared until then. The
// pictures hold more rows of data than they declare, or fewer, and stand anywhere.
struct DeclaredCheck {
  const std::vector<uint8_t>* frame = nullptr;
  std::vector<uint8_t> before;
  std::vector<bool> declared;
  size_t imageEnd = 0;     // the first byte past the rows the image declares
  int openingsBelow = 0;   // rows opened there
  int64_t undeclared = 0;  // changed bytes outside every declared range, counted at each check
};
DeclaredCheck Declared;

void countUndeclared() {
  for (size_t i = 0; i < Declared.before.size(); ++i)
    Declared.undeclared += (*Declared.frame)[i] != Declared.before[i] && !Declared.declared[i];
}

void noteOpening(size_t begin, size_t end) {
  Declared.openingsBelow += begin >= Declared.imageEnd;
  countUndeclared();
  for (size_t i = begin; i < end && i < Declared.declared.size(); ++i) Declared.declared[i] = true;
}

TEST(GifDecoder, EachRowDeclaresWhatItMayWriteBeforeWritingIt) {
  std::mt19937 random(404);
  auto in = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  int openingsBelow = 0;
  for (int n = 0; n < 150; ++n) {
    ImageDescriptor image{in(0, 330), in(0, 205), in(1, 360), in(1, 60), in(0, 1) == 1, 8};
    const int dataRows = in(0, 1) == 0 ? in(0, image.height) : image.height + in(1, 220);
    SCOPED_TRACE(std::to_string(image.left) + "," + std::to_string(image.top) + " " +
                 std::to_string(image.width) + "x" + std::to_string(image.height) + ", " +
                 std::to_string(dataRows) + " rows of data" +
                 (image.interlaced ? ", interlaced" : ""));
    std::vector<uint8_t> pixels(size_t(image.width) * size_t(dataRows));
    uint8_t colour = 0;
    for (auto& pixel : pixels) {
      if (random() % 5 == 0) colour = static_cast<uint8_t>(random() % 199);
      pixel = colour;
    }
    std::string data = subBlocks(encodeLzw(pixels, 8));
    if (in(0, 3) == 0) data.resize(size_t(in(1, int(data.size()))));
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()),
                                         data.size());

    std::vector<uint8_t> frame = guardedFrame(image);
    Declared = DeclaredCheck{&frame,
                             frame,
                             std::vector<bool>(frame.size()),
                             size_t(image.top + image.height) * kFrameWidth,
                             0,
                             0};
    RowSink sink = sinkOver(frame);
    sink.opening = noteOpening;
    ByteSource source = spanSource(bytes);
    decodeImage(image, source, sink);
    countUndeclared();
    EXPECT_EQ(Declared.undeclared, 0);
    openingsBelow += Declared.openingsBelow;
  }
  EXPECT_GT(openingsBelow, 100) << "the pictures hardly drew below their declared heights";
}

}  // namespace
}  // namespace zavo
