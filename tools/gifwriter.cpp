/*
 * Builds a GIF in memory from a picture description. writeGif lays out header, palette, extensions
 * and image descriptor, then sends the pixels, reordered first when interlaced, through encodeLzw
 * and subBlocks. encodeLzw keeps the string table and hands its codes to an LzwCodePacker, which
 * derives each code's width by counting entries itself. The two counts must start over at the same
 * clear code, or the widths no longer fit the codes.
 */
#include "tools/gifwriter.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace zavo {

LzwCodePacker::LzwCodePacker(int minCodeSize)
    : minCodeSize_(minCodeSize),
      clear_(1 << minCodeSize),
      next_(clear_ + 2),
      width_(minCodeSize + 1) {}

void LzwCodePacker::putWithWidth(int code, int width) {
  // New bits go above those still waiting. With minCodeSize 2, codes 4, 1, 6 at 3 bits each make 4
  // + 8 + 384 = 0x18C: byte 0x8C goes out and one bit stays.
  bitBuffer_ |= static_cast<uint64_t>(code & ((1 << width) - 1)) << bitCount_;
  bitCount_ += width;
  while (bitCount_ >= 8) {
    bytes_.push_back(static_cast<char>(bitBuffer_ & 0xFF));
    bitBuffer_ >>= 8;
    bitCount_ -= 8;
  }
}

void LzwCodePacker::put(int code) {
  // Written before the state changes, so a clear code still goes out at the old width.
  putWithWidth(code, width_);
  if (afterClear_) {
    // The code after a clear is taken as it is, even a clear or end code, and makes no entry.
    afterClear_ = false;
  } else if (code == clear_) {
    next_ = clear_ + 2;
    width_ = minCodeSize_ + 1;
    afterClear_ = true;
  } else if (code == clear_ + 1) {
    // The end code makes no entry.
  } else if (code <= next_ && next_ < 4096) {
    ++next_;
    // With minCodeSize 2, next_ starts at 6 with width 3; 7 still fits, and reaching 8 widens to
    // 4.
    if (next_ > (1 << width_) - 1 && width_ < 12) ++width_;
  }
}

const std::string& LzwCodePacker::bytes() {
  // Padding goes into a copy, so more codes can follow; the next call overwrites the returned
  // string.
  padded_ = bytes_;
  if (bitCount_ > 0) padded_.push_back(static_cast<char>(bitBuffer_ & 0xFF));
  return padded_;
}

std::string encodeLzw(std::span<const uint8_t> pixels, int minCodeSize, const LzwOptions& options) {
  LzwCodePacker packer(minCodeSize);
  const int clear = packer.clearCode();
  std::unordered_map<uint32_t, int> table;
  int next = clear + 2;
  if (options.leadingClear) packer.put(clear);
  if (!pixels.empty()) {
    int prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
      // The pixel fills the low byte and the prefix code the bits above, so different pairs get
      // different keys.
      const uint32_t key = (static_cast<uint32_t>(prefix) << 8) | pixels[i];
      if (auto found = table.find(key); found != table.end()) {
        prefix = found->second;
        continue;
      }
      packer.put(prefix);
      if (next < 4096) {
        table.emplace(key, next++);
      } else if (options.clearWhenFull) {
        packer.put(clear);
        table.clear();
        next = clear + 2;
      }
      prefix = pixels[i];
    }
    // The last run is still pending here: pixels 1, 1, 1 with minCodeSize 2 put 1 in the loop and
    // 6 here.
    packer.put(prefix);
  }
  if (options.endCode) packer.put(clear + 1);
  return packer.bytes();
}

std::vector<uint8_t> interlacedOrder(std::span<const uint8_t> pixels, int width, int height) {
  static constexpr int kFirst[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  std::vector<uint8_t> out;
  out.reserve(pixels.size());
  for (int pass = 0; pass < 4; ++pass) {
    // Ten rows come out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. The span must hold width * height pixels.
    for (int y = kFirst[pass]; y < height; y += kStep[pass]) {
      auto row = pixels.subspan(static_cast<size_t>(y) * width, width);
      out.insert(out.end(), row.begin(), row.end());
    }
  }
  return out;
}

std::string subBlocks(const std::string& data, int blockSize, bool terminator) {
  if (blockSize < 1 || blockSize > 255) throw std::invalid_argument("sub-block size 1-255");
  std::string out;
  for (size_t at = 0; at < data.size(); at += blockSize) {
    // 600 bytes at size 255 give blocks of 255, 255 and 90; n is never 0, which is left to mark
    // the end.
    const size_t n = std::min<size_t>(blockSize, data.size() - at);
    out.push_back(static_cast<char>(n));
    out.append(data, at, n);
  }
  if (terminator) out.push_back('\0');
  return out;
}

// Low byte first: 320 becomes 0x40, 0x01. Bits above the sixteenth are dropped.
static void putWord(std::string& out, int value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

std::string writeGif(const GifPicture& picture) {
  std::string out = picture.signature;
  putWord(out, picture.screenWidth);
  putWord(out, picture.screenHeight);
  out.push_back(static_cast<char>((picture.globalTable ? 0x80 : 0) |
                                  ((picture.otherFlagBits & 15) << 3) | (picture.tableBits & 7)));
  out.push_back(static_cast<char>(picture.background));
  out.push_back(static_cast<char>(picture.reserved));
  if (picture.globalTable) {
    std::vector<uint8_t> table = picture.palette;
    // Pads or cuts the palette to the size the flags declare: tableBits 7 gives 3 << 8 = 768
    // bytes.
    table.resize(3u << ((picture.tableBits & 7) + 1), 0);
    out.append(table.begin(), table.end());
  }
  for (const GifExtension& extension : picture.extensions) {
    out.push_back('!');
    out.push_back(static_cast<char>(extension.label));
    for (const std::string& block : extension.subBlocks) {
      out.push_back(static_cast<char>(block.size()));
      out += block;
    }
    out.push_back('\0');
  }
  out += picture.rawBlocks;

  out.push_back(',');
  putWord(out, picture.left);
  putWord(out, picture.top);
  putWord(out, picture.width);
  putWord(out, picture.height);
  out.push_back(
      static_cast<char>((picture.localTable ? 0x80 : 0) | (picture.interlaced ? 0x40 : 0)));
  out.push_back(static_cast<char>(picture.minCodeSize));
  std::string data = picture.codeStream;
  if (!picture.useCodeStream) {
    std::vector<uint8_t> order =
        picture.interlaced ? interlacedOrder(picture.pixels, picture.width, picture.height)
                           : picture.pixels;
    data = encodeLzw(order, picture.minCodeSize, picture.lzw);
  }
  out += subBlocks(data, picture.subBlockSize, picture.terminator);
  if (picture.trailer) out.push_back(';');
  return out;
}

}  // namespace zavo
