// Pending: the VGA model and text printing. Delete each definition as it is written for real.
#include "console/text.h"
#include "console/vga.h"

namespace zavo {
VgaState Vga;
void resetVga() {}
void setScreenMode(int, int, int) {}
void setPaletteIndex(int) {}
void writePaletteComponent(int) {}
void loadStartPalette(int) {}
void writeVideoByte(int32_t, int) {}
void plot(float, float, int) {}
void drawLine(float, float, float, float, int) {}
void drawBox(float, float, float, float, int) {}
void fillBox(float, float, float, float, int) {}
void drawCircle(float, float, float, int) {}
int readPixel(float, float) { return 0; }
void captureBlock(float, float, float, float, std::span<int16_t>) {}
void putBlock(float, float, std::span<const int16_t>) {}
void copyPage(int, int) {}
Rgb shownPixel(int, int) { return {}; }
void renderShownPicture(std::span<Rgb>) {}
void setTextColour(int, int) {}
void setCursor(int, int) {}
void setTextViewport(int, int) {}
void clearScreen(int) {}
void printText(std::string_view) {}
void printLine(std::string_view) {}
void backspaceCursor() {}
static const uint8_t kBlank[16] = {};
const uint8_t* glyph8x16(uint8_t) { return kBlank; }
const uint8_t* glyph8x8(uint8_t) { return kBlank; }
}  // namespace zavo
