// Writes the fuzzer's seed corpus: good pictures of the kinds the decoder meets, and damaged
// ones that reach each of its ways out (refused headers, streams that run dry, forward codes,
// chains that loop, code sizes beyond 12 bits, truncated and bit-flipped files).
//
//   gif_fuzz_seeds FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "tools/gifwriter.h"

namespace zavo {
namespace {

std::filesystem::path Folder;
int SeedCount = 0;

void seed(const std::string& what, const std::string& bytes) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", ++SeedCount);
  std::ofstream out(Folder / (std::string("seed-") + number + "-" + what + ".gif"),
                    std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

GifPicture picture(int width, int height, int colours, uint32_t salt) {
  std::mt19937 random(salt);
  GifPicture p;
  while ((2 << p.tableBits) > colours && p.tableBits > 0) --p.tableBits;
  while ((2 << p.tableBits) < colours) ++p.tableBits;
  p.minCodeSize = std::max(2, p.tableBits + 1);
  p.palette.resize(3u << (p.tableBits + 1));
  for (auto& component : p.palette) component = static_cast<uint8_t>(random());
  p.width = width;
  p.height = height;
  p.screenWidth = width;
  p.screenHeight = height;
  p.pixels.resize(static_cast<size_t>(width) * height);
  for (auto& pixel : p.pixels) pixel = static_cast<uint8_t>(random() % colours);
  return p;
}

// A picture whose image data are the given codes, each as wide as a decoder reads it.
GifPicture codes(int minCodeSize, std::initializer_list<int> list, bool terminator = true) {
  GifPicture p = picture(8, 8, 4, 7);
  p.minCodeSize = minCodeSize;
  LzwCodePacker packer(minCodeSize);
  for (int code : list) packer.put(code);
  p.useCodeStream = true;
  p.codeStream = packer.bytes();
  p.terminator = terminator;
  return p;
}

void goodPictures() {
  seed("noisy-256", writeGif(picture(16, 16, 256, 1)));
  GifPicture interlaced = picture(33, 9, 4, 2);
  interlaced.interlaced = true;
  seed("interlaced", writeGif(interlaced));
  GifPicture bare = picture(8, 8, 16, 3);
  bare.globalTable = false;
  bare.background = 7;
  seed("no-global-table", writeGif(bare));
  GifPicture extensions = picture(40, 30, 8, 4);
  extensions.extensions = {{0xF9, {std::string(4, '\0')}}, {0xFE, {}}, {0x01, {"ab", "c"}}};
  seed("extensions", writeGif(extensions));
  GifPicture wide = picture(330, 205, 2, 5);
  for (size_t i = 0; i < wide.pixels.size(); ++i) wide.pixels[i] = (i / 41) % 2;
  seed("wider-and-taller-than-screen", writeGif(wide));
  GifPicture tallInterlaced = wide;
  tallInterlaced.interlaced = true;
  seed("tall-interlaced", writeGif(tallInterlaced));
  seed("two-by-two", writeGif(picture(2, 2, 2, 6)));
  GifPicture frozen = picture(128, 64, 256, 7);
  frozen.lzw.clearWhenFull = false;
  seed("frozen-table", writeGif(frozen));
  GifPicture tiny = picture(20, 20, 32, 8);
  tiny.subBlockSize = 1;
  seed("one-byte-sub-blocks", writeGif(tiny));
  GifPicture corner = picture(40, 20, 64, 9);
  corner.left = 300;
  corner.top = 190;
  seed("over-the-corner", writeGif(corner));
  GifPicture noEnd = picture(12, 12, 4, 10);
  noEnd.lzw.endCode = false;
  seed("no-end-code", writeGif(noEnd));
}

void refusedHeaders() {
  GifPicture p = picture(4, 4, 4, 11);
  GifPicture later = p;
  later.signature = "GIF89a";
  seed("signature-89a", writeGif(later));
  later = p;
  later.reserved = 1;
  seed("reserved-byte", writeGif(later));
  later = p;
  later.rawBlocks = ";";
  seed("trailer-first", writeGif(later));
  later = p;
  later.localTable = true;
  seed("local-table", writeGif(later));
  later = p;
  later.rawBlocks = "\x21\x01\x03xyz\x00?";
  seed("unknown-separator", writeGif(later));
  seed("empty", "");
  seed("short-signature", "GIF8");
}

void handMadeStreams() {
  // Minimum code size 2: clear 4, end 5, first free code 6.
  seed("clear-end", writeGif(codes(2, {4, 5})));
  seed("no-leading-clear", writeGif(codes(2, {1, 2, 6, 3, 5})));
  seed("code-past-next", writeGif(codes(2, {4, 1, 2, 9, 5})));
  seed("forward-after-clear", writeGif(codes(2, {4, 7, 6, 8, 9, 10, 5})));
  // After the clear code, 6 is taken unchecked; the next 6 makes entry 6 its own prefix.
  seed("self-loop", writeGif(codes(2, {4, 6, 6, 6, 6, 5})));
  seed("end-after-clear", writeGif(codes(2, {4, 5, 1, 5})));
  seed("stream-runs-dry", writeGif(codes(2, {4, 1, 2, 3, 0, 1}, false)));
  for (int size : {0, 1, 11, 12, 13, 16, 255}) {
    GifPicture p = picture(8, 8, 4, 12);
    p.minCodeSize = size;
    p.useCodeStream = true;
    p.codeStream = std::string("\x00\x10\x20\x30\xff\xfe\x01\x02", 8);
    seed("min-code-size-" + std::to_string(size), writeGif(p));
  }
}

void damagedFiles() {
  GifPicture p = picture(24, 24, 16, 13);
  p.interlaced = true;
  const std::string good = writeGif(p);
  for (size_t cut :
       {3ul, 6ul, 10ul, 12ul, 13ul, 30ul, 61ul, 62ul, 70ul, good.size() / 2, good.size() - 3}) {
    seed("cut-at-" + std::to_string(cut), good.substr(0, cut));
  }
  std::mt19937 random(14);
  for (int i = 0; i < 8; ++i) {
    std::string flipped = good;
    const size_t at = 13 + 48 + random() % (good.size() - 61);
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << (random() % 8)));
    seed("bit-flip-" + std::to_string(at), flipped);
  }
}

}  // namespace
}  // namespace zavo

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gif_fuzz_seeds FOLDER\n");
    return 64;
  }
  zavo::Folder = argv[1];
  std::filesystem::create_directories(zavo::Folder);
  zavo::goodPictures();
  zavo::refusedHeaders();
  zavo::handMadeStreams();
  zavo::damagedFiles();
  std::printf("gif_fuzz_seeds: %d seeds in %s\n", zavo::SeedCount, argv[1]);
  return 0;
}
