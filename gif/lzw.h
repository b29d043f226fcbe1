// The LZW decoder of a GIF87a image: reads the image data from channel 1 and draws the pixels
// straight into the mode 13 frame buffer.
#pragma once

namespace zavo {

// The binary channel the picture is read through. A byte past the end of the file reads as 0.
constexpr int kChannel = 1;
int readByte();

// What the image descriptor and the byte after it give.
struct ImageDescriptor {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int minCodeSize = 0;  // m: the clear code is 2^m
  int background = 0;   // the colour the whole screen shows before the image is drawn
};

// Decodes codes until the picture ends: the end code, the rows-done flag, a code greater than
// next code, or a damaged chain. Raises "Illegal function call" when it must take a byte from an
// empty sub-block. Mode 13 must be on, the screen filled with the background. The image data
// may be read ahead of the codes that are used.
void decodeImage(const ImageDescriptor& image);

}  // namespace zavo
