// The fast decoder against a plain one: one code at a time, the prefix chain walked onto a pixel
// stack, the bits taken with shiftDivisor and bitWeight, one putPixel per pixel. Random code
// streams, good and damaged (forward codes after a clear, loops, codes beyond next code, full
// tables, no end code), on random image places, must give the same screen and the same ending.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "gif/gif.h"
#include "tests/gif/channel.h"
#include "tests/support/harness.h"
#include "tools/gifwriter.h"

namespace zavo {
namespace {

struct PlainIllegalFunctionCall {};

enum class Ending { endCode, rowsDone, beyondNextCode, longChain, illegalFunctionCall, count };

// The plain decoder, over the bytes that follow the minimum code size in the file (0 past the
// end). A chain that would need more than 4096 stacked pixels ends the picture, as in the real
// one.
class PlainDecoder {
 public:
  std::vector<uint8_t> screen;
  Ending ending = Ending::endCode;
  bool forwardAfterClear = false;

  PlainDecoder(const std::string& data, int left, int top, int width, int height, bool interlaced,
               int m, int background)
      : screen(320 * 200, static_cast<uint8_t>(background)), data_(data) {
    for (int i = 0; i <= 7; ++i) shiftDivisor_[8 - i] = 1 << i;
    for (int i = 0; i <= 11; ++i) bitWeight_[i] = 1 << i;
    clearCode_ = 1 << m;
    endCode_ = clearCode_ + 1;
    firstFreeCode_ = nextCode_ = clearCode_ + 2;
    codeWidth_ = initialCodeWidth_ = m + 1;
    codeMask_ = initialCodeMask_ = (1 << (m + 1)) - 1;
    left_ = left;
    top_ = top;
    xEnd_ = left + width;
    yEnd_ = top + height;
    x_ = left;
    y_ = top;
    rowOffset_ = 320 * top;
    interlaced_ = interlaced;
    try {
      decodeLoop();
    } catch (const PlainIllegalFunctionCall&) {
      ending = Ending::illegalFunctionCall;
    }
  }

 private:
  int readByte() { return at_ < data_.size() ? static_cast<uint8_t>(data_[at_++]) : (++at_, 0); }

  int nextDataByte() {
    if (subBlockLength_ < subBlockPosition_) {
      subBlockLength_ = readByte();
      subBlock_.clear();
      for (int i = 0; i < subBlockLength_; ++i)
        subBlock_.push_back(static_cast<uint8_t>(readByte()));
      subBlockPosition_ = 1;
    }
    if (subBlockPosition_ > subBlockLength_) throw PlainIllegalFunctionCall{};
    return subBlock_[subBlockPosition_++ - 1];
  }

  int readCode() {
    if (bitsLeft_ == 0) {
      currentByte_ = nextDataByte();
      bitsLeft_ = 8;
    }
    bitBuffer_ = static_cast<uint32_t>(currentByte_ / shiftDivisor_[bitsLeft_]);
    while (bitsLeft_ < codeWidth_) {
      currentByte_ = nextDataByte();
      bitBuffer_ |= static_cast<uint32_t>(currentByte_ * bitWeight_[bitsLeft_]);
      bitsLeft_ += 8;
    }
    bitsLeft_ -= codeWidth_;
    return static_cast<int>(bitBuffer_ & static_cast<uint32_t>(codeMask_));
  }

  void putPixel(int value) {
    if (x_ < 320 && y_ < 200) screen[rowOffset_ + x_] = static_cast<uint8_t>(value & 255);
    x_ += 1;
    if (x_ == xEnd_) nextRow();
  }

  void nextRow() {
    static const int kFirst[5] = {0, 0, 4, 2, 1}, kStep[5] = {0, 8, 8, 4, 2};
    if (!interlaced_) {
      y_ += 1;
    } else {
      y_ += rowStep_;
      while (y_ >= yEnd_ && pass_ < 4) {
        ++pass_;
        y_ = top_ + kFirst[pass_];
        rowStep_ = kStep[pass_];
      }
    }
    x_ = left_;
    rowOffset_ = 320 * y_;
    rowsDone_ = y_ > 199;
  }

  void decodeLoop() {
    for (;;) {
      code_ = readCode();
      if (code_ == endCode_) {
      } else if (code_ == clearCode_) {
        nextCode_ = firstFreeCode_;
        codeWidth_ = initialCodeWidth_;
        codeMask_ = initialCodeMask_;
        code_ = readCode();
        previousCode_ = firstPixel_ = code_;
        forwardAfterClear |= code_ >= firstFreeCode_;
        putPixel(code_);
      } else {
        if (code_ > nextCode_) {
          ending = Ending::beyondNextCode;
          return;
        }
        stackCount_ = 0;
        int c = code_;
        if (code_ == nextCode_) {
          pixelStack_[stackCount_++] = static_cast<uint16_t>(firstPixel_);
          c = previousCode_;
        }
        while (c >= firstFreeCode_) {
          if (stackCount_ == 4096) {
            ending = Ending::longChain;
            return;
          }
          pixelStack_[stackCount_++] = suffixTable_[c];
          c = prefixTable_[c];
        }
        firstPixel_ = c;
        putPixel(firstPixel_);
        while (stackCount_ > 0) putPixel(pixelStack_[--stackCount_]);
        if (nextCode_ < 4096) {
          prefixTable_[nextCode_] = static_cast<uint16_t>(previousCode_);
          suffixTable_[nextCode_] = static_cast<uint16_t>(firstPixel_);
          nextCode_ += 1;
          if (nextCode_ > codeMask_ && codeWidth_ < 12) {
            codeWidth_ += 1;
            codeMask_ = codeMask_ * 2 + 1;
          }
        }
        previousCode_ = code_;
      }
      if (code_ == endCode_) return;
      if (rowsDone_) {
        ending = Ending::rowsDone;
        return;
      }
    }
  }

  const std::string& data_;
  size_t at_ = 0;
  int shiftDivisor_[9] = {}, bitWeight_[12] = {};
  uint16_t prefixTable_[4096] = {}, suffixTable_[4096] = {}, pixelStack_[4096] = {};
  int stackCount_ = 0;
  int clearCode_, endCode_, firstFreeCode_, nextCode_, initialCodeWidth_, codeWidth_;
  int initialCodeMask_, codeMask_, code_ = 0, previousCode_ = 0, firstPixel_ = 0;
  int bitsLeft_ = 0, currentByte_ = 0;
  uint32_t bitBuffer_ = 0;
  std::vector<uint8_t> subBlock_;
  int subBlockLength_ = 0, subBlockPosition_ = 1;
  int left_, top_, xEnd_, yEnd_, y_, rowOffset_, pass_ = 1, rowStep_ = 8;
  int64_t x_;
  bool interlaced_, rowsDone_ = false;
};

// Codes a damaged encoder might write: mostly codes of the table, sometimes next code, clears
// followed by any code of the width (forward ones included), rarely a code beyond next code.
std::vector<int> randomCodes(std::mt19937& random, int m, int count) {
  LzwCodePacker track(m);  // follows the decoder's next code and width
  std::uniform_real_distribution<double> chance(0, 1);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<int> codes;
  bool afterClear = false;  // the next code is the one read inside the clear branch
  double clearRate = chance(random) < 0.5 ? 0.002 : 0.03;
  if (chance(random) < 0.8) {
    codes.push_back(track.clearCode());
    track.put(track.clearCode());
    afterClear = true;
  }
  for (int i = 0; i < count; ++i) {
    const int next = track.nextCode(), first = track.clearCode() + 2, widest = 1 << track.width();
    int code;
    double r = chance(random);
    if (afterClear) {
      code = chance(random) < 0.6 ? below(track.clearCode()) : below(widest);
      afterClear = false;
    } else if (r < clearRate) {
      code = track.clearCode();
      afterClear = true;
    } else if (r < clearRate + 0.002 && next + 1 < widest) {
      code = next + 1 + below(widest - next - 1);
    } else if (r < 0.12) {
      code = std::min(next, widest - 1);
    } else if (r < 0.55 && next > first) {
      code = first + below(std::min(next, widest) - first);
    } else {
      code = below(track.clearCode());
    }
    codes.push_back(code);
    track.put(code);
  }
  if (chance(random) < 0.7) codes.push_back(track.endCode());
  return codes;
}

class PlainModelTest : public testing::ProgramTest {};

TEST_F(PlainModelTest, RandomStreamsGiveThePlainDecodersScreenAndEnding) {
  std::mt19937 random(20240601);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int endings[int(Ending::count)] = {}, forwardRounds = 0;
  for (int round = 0; round < 1500; ++round) {
    GifPicture p;
    p.minCodeSize = below(12);
    p.left = below(4) == 0 ? below(400) : below(40);
    p.top = below(4) == 0 ? below(260) : below(40);
    p.width = below(8) == 0 ? below(3) : 1 + below(below(2) ? 30 : 500);
    p.height = below(8) == 0 ? below(3) : 1 + below(below(2) ? 20 : 300);
    p.interlaced = below(2) == 0;
    p.background = below(256);
    p.subBlockSize = 1 + below(255);
    p.terminator = below(4) != 0;
    p.trailer = below(2) == 0;
    LzwCodePacker packer(p.minCodeSize);
    for (int code : randomCodes(random, p.minCodeSize, 1 + below(below(4) == 0 ? 9000 : 600))) {
      packer.put(code);
    }
    p.useCodeStream = true;
    p.codeStream = packer.bytes();
    const std::string file = writeGif(p);
    const size_t imageData = 13 + 768 + 11;  // after the header, the table, the descriptor, m

    SCOPED_TRACE(::testing::Message() << "round " << round << ": m " << p.minCodeSize << ", "
                                      << p.width << "x" << p.height << " at " << p.left << ","
                                      << p.top << (p.interlaced ? " interlaced" : ""));
    PlainDecoder plain(file.substr(imageData), p.left, p.top, p.width, p.height, p.interlaced,
                       p.minCodeSize, p.background);
    writeFile("P.GIF", file);
    bool raised = false;
    try {
      EXPECT_EQ(run([] { showGifPicture("P.GIF"); }), -1);
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), kIllegalFunctionCall);
      raised = true;
    }
    ASSERT_EQ(raised, plain.ending == Ending::illegalFunctionCall);
    EXPECT_EQ(testing::channelOneOpen(), raised);
    ASSERT_EQ(Vga.mode, 13);
    int first = -1;
    for (int i = 0; i < 320 * 200 && first < 0; ++i) {
      if (Vga.pixels[i] != plain.screen[i]) first = i;
    }
    ASSERT_EQ(first, -1) << "first difference at (" << first % 320 << ", " << first / 320
                         << "): " << int(Vga.pixels[first]) << " against "
                         << int(plain.screen[first]);
    closeAllFiles();
    ++endings[int(plain.ending)];
    forwardRounds += plain.forwardAfterClear;
  }
  // The streams must reach every ending and the forward codes often enough to mean something.
  for (int e = 0; e < int(Ending::count); ++e) EXPECT_GE(endings[e], 20) << "ending " << e;
  EXPECT_GE(forwardRounds, 100);
}

}  // namespace
}  // namespace zavo
