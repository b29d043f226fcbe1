// showGifPicture: the header checks, the palette, the background, then the LZW decoder.
//
// The file is read through binary channel 1, which gives 0 for every byte past its end; the
// decoder leans on that instead of testing for the end of the file itself.
#include "gif/gif.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/input/keyboard.h"
#include "console/pacing.h"
#include "console/services.h"
#include "gif/lzw.h"

namespace zavo {
namespace {

constexpr int kGlobalTableFlag = 0x80;
constexpr int kLocalTableFlag = 0x80;
constexpr int kInterlacedFlag = 0x40;
constexpr int kExtensionIntroducer = '!';
constexpr int kImageSeparator = ',';

// A file outside the subset handled here ends the whole program, its reason printed on the
// screen the caller left.
[[noreturn]] void refuse(const std::string& file, std::string_view message) {
  printLine(message);
  endProgramRefusingPicture("the program ended over the picture " + file +
                            ", which it cannot show: " + std::string(message));
}

// An extension's label, then its sub-blocks up to the empty one, all dropped.
void skipExtension() {
  readByte();
  for (int length = readByte(); length != 0; length = readByte()) readBytes(kChannel, length);
}

}  // namespace

void showGifPicture(std::string fileName) {
  if (fileName.empty()) {
    fileName = inputField("GIF file", true);
    if (fileName.empty()) endProgram();
  }
  if (fileName.find('.') == std::string::npos) fileName += ".gif";
  openFile(fileName, FileMode::binary, kChannel);

  if (readBytes(kChannel, 6) != "GIF87a") refuse(fileName, "Not a GIF87a file.");
  readWord(kChannel);  // screen width and height: not used
  readWord(kChannel);
  int screenFlags = readByte();
  int colourCount = 1 << ((screenFlags & 7) + 1);
  bool globalTable = (screenFlags & kGlobalTableFlag) != 0;
  int background = readByte();
  if (readByte() != 0) refuse(fileName, "Bad screen descriptor.");
  uint8_t palette[3 * 256];
  if (globalTable) readBytesInto(kChannel, palette, 3 * colourCount);

  for (;;) {
    int separator = readByte();
    if (separator == kImageSeparator) break;
    if (separator != kExtensionIntroducer) refuse(fileName, "Unknown extension type.");
    skipExtension();
  }

  ImageDescriptor image;
  image.left = readWord(kChannel);
  image.top = readWord(kChannel);
  image.width = readWord(kChannel);
  image.height = readWord(kChannel);
  int imageFlags = readByte();
  if (imageFlags & kLocalTableFlag) refuse(fileName, "Can't handle local colormaps.");
  image.interlaced = (imageFlags & kInterlacedFlag) != 0;
  image.minCodeSize = readByte();
  image.background = background;

  // Only now, with every check passed, does the picture screen replace the caller's.
  setScreenMode(13);
  if (globalTable) {
    for (int i = 0; i < 3 * colourCount; ++i) palette[i] /= 4;
    setPaletteIndex(0);
    writePaletteComponents({palette, size_t(3 * colourCount)});
  }
  // The mode set has just made every pixel 0, so a background of 0 is not filled again; the
  // fill is charged all the same.
  if (background != 0) {
    fillBox(0, 0, 319, 199, background);
  } else {
    ++Vga.frameVersion;
    charge(cost::kCall + 320 * 200 / cost::kFillPixels);
  }
  decodeImage(image);
  closeFile(kChannel);
}

}  // namespace zavo
