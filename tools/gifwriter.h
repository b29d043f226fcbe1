// A GIF87a writer for test pictures, benchmark sets, fuzz seeds and the sample pictures.
//
// It writes any size and position, interlaced or not, with or without a global table, with
// extension blocks, and it can take a hand-made code stream instead of encoding the pixels,
// so that damaged and unusual streams are as easy to make as good ones.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zavo {

struct GifExtension {
  uint8_t label = 0xF9;
  std::vector<std::string> subBlocks;  // each at most 255 bytes; an empty list is allowed
};

struct LzwOptions {
  bool leadingClear = true;   // begin the stream with a clear code
  bool endCode = true;        // end it with the end code
  bool clearWhenFull = true;  // a clear code when the table is full; else it stays frozen
};

struct GifPicture {
  std::string signature = "GIF87a";
  int screenWidth = 320, screenHeight = 200;
  bool globalTable = true;
  int tableBits = 7;      // the table holds 2^(tableBits+1) entries
  int otherFlagBits = 0;  // bits 3-6 of the screen flags, which readers ignore
  int background = 0;
  int reserved = 0;
  std::vector<uint8_t> palette;  // red, green, blue of each entry; padded with zeros
  std::vector<GifExtension> extensions;
  std::string rawBlocks;  // written as they are after the extensions, before the image

  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  bool localTable = false;  // only sets the flag bit; no table is written
  int minCodeSize = 8;
  std::vector<uint8_t> pixels;  // width * height, rows top to bottom as they are shown
  LzwOptions lzw;
  // When set, these are the image data instead of the LZW coding of the pixels.
  bool useCodeStream = false;
  std::string codeStream;
  int subBlockSize = 255;  // 1-255
  bool terminator = true;  // the empty sub-block after the image data
  bool trailer = true;
};

// Packs codes least significant bit first. Unless told the width, each code takes the width a
// decoder uses at that point: it follows the decoder's table growth (no entry for the code
// after a clear code, none for the end code or a code beyond the next one, none once the table
// holds 4096 entries).
class LzwCodePacker {
 public:
  explicit LzwCodePacker(int minCodeSize);
  void put(int code);
  void putWithWidth(int code, int width);
  int clearCode() const { return clear_; }
  int endCode() const { return clear_ + 1; }
  int width() const { return width_; }
  int nextCode() const { return next_; }
  const std::string& bytes();  // the stream so far, the last byte padded with zero bits

 private:
  int minCodeSize_, clear_, next_, width_;
  bool afterClear_ = false;
  uint64_t bitBuffer_ = 0;
  int bitCount_ = 0;
  std::string bytes_;
  std::string padded_;
};

// The LZW code stream of the pixels (each below 2^minCodeSize), in the order given.
std::string encodeLzw(std::span<const uint8_t> pixels, int minCodeSize,
                      const LzwOptions& options = {});

// The rows of an interlaced picture in the order they are stored: the four passes.
std::vector<uint8_t> interlacedOrder(std::span<const uint8_t> pixels, int width, int height);

// The whole file.
std::string writeGif(const GifPicture& picture);

// Image data as sub-blocks of at most blockSize bytes, with the terminator when asked.
std::string subBlocks(const std::string& data, int blockSize = 255, bool terminator = true);

}  // namespace zavo
