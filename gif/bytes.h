// Where a picture's bytes come from: a span of bytes in memory, or a reader over anything else
// (the console's file channel). Every byte past the end reads as 0, so that a short or damaged
// file never makes the decoder read outside what it was given; the decoder leans on that instead
// of testing for the end itself.
#pragma once

#include <cstdint>
#include <span>

namespace zavo {

// Takes the next `count` bytes into out, 0 for each one past the end.
using ReadBytes = void (*)(void* context, uint8_t* out, int count);

struct ByteSource {
  std::span<const uint8_t> rest;  // a span's bytes not read yet
  ReadBytes read = nullptr;       // a reader's function, which then serves every read
  void* context = nullptr;
};

ByteSource spanSource(std::span<const uint8_t> bytes);
ByteSource readerSource(ReadBytes read, void* context);

// readInto for a span.
void readFromSpan(ByteSource& source, uint8_t* out, int count);

// Here whole, as the decoder reads every sub-block with them.
inline void readInto(ByteSource& source, uint8_t* out, int count) {
  if (source.read)
    source.read(source.context, out, count);
  else
    readFromSpan(source, out, count);
}

inline int readByte(ByteSource& source) {
  uint8_t byte;
  readInto(source, &byte, 1);
  return byte;
}

int readWord(ByteSource& source);  // little-endian, 0-65535
void skipBytes(ByteSource& source, int count);

}  // namespace zavo
