// The LZW decoder of a GIF87a image: takes the image data from a byte source and writes the
// pixels, row by row, to a row sink.
#pragma once

#include "gif/bytes.h"
#include "gif/rows.h"

namespace zavo {

// What the image descriptor and the byte after it give.
struct ImageDescriptor {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int minCodeSize = 0;  // m: the clear code is 2^m
};

enum class ImageEnd {
  finished,   // the end code, the rows-done flag, a code greater than next code, a damaged chain
  outOfData,  // a code needed a byte from an empty sub-block; the frame shows what was drawn
};

// Decodes codes from the source (which stands at the image data's first sub-block) until the
// picture ends. The sink's frame must show its background where the image goes. The image data
// may be read ahead of the codes that are used.
ImageEnd decodeImage(const ImageDescriptor& image, ByteSource& source, const RowSink& sink);

// The decoder's tables and numbers back to their state at start-up. Each picture sets up what
// it reads, so this is only for runs of many programs in one process.
void resetGifDecoder();

}  // namespace zavo
