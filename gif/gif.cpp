// showGifPicture: the header checks, the palette, the background, then the LZW decoder, and the
// console's side of the decoder: binary channel 1 as its byte source (which gives 0 for every
// byte past the end of the file, as every source does), the mode 13 frame buffer as its row sink,
// and the pacing charged for what it draws.
#include "gif/gif.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/input/keyboard.h"
#include "console/pacing.h"
#include "console/services.h"
#include "gif/lzw.h"
#include "gif/rows.h"

namespace zavo {
namespace {

constexpr int kGlobalTableFlag = 0x80;
constexpr int kLocalTableFlag = 0x80;
constexpr int kInterlacedFlag = 0x40;
constexpr int kExtensionIntroducer = '!';
constexpr int kImageSeparator = ',';

constexpr int kChannel = 1;
// What one writeVideoByte costs on the pacing clock; each pixel the decoder puts on the screen
// is charged that, as if it had called it.
constexpr int64_t kPixelCost = cost::kCall + cost::kPixel;

void readChannel(void*, uint8_t* out, int count) {
  readBytesInto(kChannel, out, count);
}

// The bytes of the screen an opened row may write, declared before it writes any: every row the
// decoder opens, those below the image's declared height too, so that the next clear reaches
// all of them.
void declareRow(size_t begin, size_t end) {
  noteWritten(begin, end, 0);
}

void chargeShownPixels(int64_t pixels) {
  noteWritten(0, 0);
  charge(pixels * kPixelCost);
}

// The file's 8-bit colour components as the DAC's 6 bits, eight a step (a table's length is a
// multiple of 6, and 8 bytes beyond it are there, zero, for the last step).
void quarterEach(uint8_t* components, int count) {
  constexpr uint64_t kLow6 = 0x3f3f3f3f3f3f3f3fu;
  for (int i = 0; i < count; i += 8) {
    uint64_t word;
    std::memcpy(&word, components + i, 8);
    word = (word >> 2) & kLow6;
    std::memcpy(components + i, &word, 8);
  }
}

// A file outside the subset handled here ends the whole program, its reason printed on the
// screen the caller left.
[[noreturn]] void refuse(const std::string& file, std::string_view message) {
  printLine(message);
  endProgramRefusingPicture("the program ended over the picture " + file +
                            ", which it cannot show: " + std::string(message));
}

// An extension's label, then its sub-blocks up to the empty one, all dropped.
void skipExtension(ByteSource& source) {
  readByte(source);
  for (int length = readByte(source); length != 0; length = readByte(source))
    skipBytes(source, length);
}

}  // namespace

void showGifPicture(std::string fileName) {
  if (fileName.empty()) {
    fileName = inputField("GIF file", true);
    if (fileName.empty()) endProgram();
  }
  if (fileName.find('.') == std::string::npos) fileName += ".gif";
  openFile(fileName, FileMode::binary, kChannel);
  ByteSource channel = readerSource(readChannel, nullptr);
  showGif(channel, fileName);
  closeFile(kChannel);
}

void showGif(ByteSource& source, const std::string& name) {
  uint8_t signature[6];
  readInto(source, signature, 6);
  if (std::string_view(reinterpret_cast<const char*>(signature), 6) != "GIF87a")
    refuse(name, "Not a GIF87a file.");
  readWord(source);  // screen width and height: not used
  readWord(source);
  int screenFlags = readByte(source);
  int colourCount = 1 << ((screenFlags & 7) + 1);
  bool globalTable = (screenFlags & kGlobalTableFlag) != 0;
  int background = readByte(source);
  if (readByte(source) != 0) refuse(name, "Bad screen descriptor.");
  uint8_t palette[3 * 256 + 8] = {};
  if (globalTable) readInto(source, palette, 3 * colourCount);

  for (;;) {
    int separator = readByte(source);
    if (separator == kImageSeparator) break;
    if (separator != kExtensionIntroducer) refuse(name, "Unknown extension type.");
    skipExtension(source);
  }

  ImageDescriptor image;
  image.left = readWord(source);
  image.top = readWord(source);
  image.width = readWord(source);
  image.height = readWord(source);
  int imageFlags = readByte(source);
  if (imageFlags & kLocalTableFlag) refuse(name, "Can't handle local colormaps.");
  image.interlaced = (imageFlags & kInterlacedFlag) != 0;
  image.minCodeSize = readByte(source);

  // Only now, with every check passed, does the picture screen replace the caller's.
  setScreenMode(13);
  if (globalTable) {
    quarterEach(palette, 3 * colourCount);
    setPaletteIndex(0);
    writePaletteComponents({palette, size_t(3 * colourCount)});
  }
  // The mode set has just made every pixel 0, so a background of 0 is not filled again; the
  // fill is charged all the same.
  if (background != 0) {
    fillBox(0, 0, 319, 199, background);
  } else {
    charge(cost::kCall + 320 * 200 / cost::kFillPixels);
  }
  RowSink screen;
  screen.frame = Vga.pixels;
  screen.background = static_cast<uint8_t>(background);
  screen.shown = chargeShownPixels;
  screen.opening = declareRow;
  if (decodeImage(image, source, screen) == ImageEnd::outOfData) raiseError(kIllegalFunctionCall);
}

}  // namespace zavo
