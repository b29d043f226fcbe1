// A reader is handed every read as it comes, so that it sees the very reads, in the very sizes,
// that the picture asks for (a file channel reports its errors at the read that meets them).
#include "gif/bytes.h"

#include <algorithm>
#include <cstring>

namespace zavo {

ByteSource spanSource(std::span<const uint8_t> bytes) {
  return {bytes, nullptr, nullptr};
}

ByteSource readerSource(ReadBytes read, void* context) {
  return {{}, read, context};
}

void readFromSpan(ByteSource& source, uint8_t* out, int count) {
  if (count <= 0) return;
  const size_t want = static_cast<size_t>(count);
  const size_t taken = std::min(want, source.rest.size());
  if (taken > 0) std::memcpy(out, source.rest.data(), taken);
  std::memset(out + taken, 0, want - taken);
  source.rest = source.rest.subspan(taken);
}

int readWord(ByteSource& source) {
  uint8_t bytes[2];
  readInto(source, bytes, 2);
  return bytes[0] | (bytes[1] << 8);
}

void skipBytes(ByteSource& source, int count) {
  uint8_t dropped[256];
  while (count > 0) {
    const int now = std::min(count, static_cast<int>(sizeof dropped));
    readInto(source, dropped, now);
    count -= now;
  }
}

}  // namespace zavo
