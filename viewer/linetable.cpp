// The line ends are found with sixteen-byte compares where the machine has them, so that the
// split costs a fraction of the read; elsewhere byte by byte, which gives the same ends.
#include "viewer/linetable.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>

#include "console/dos/files.h"

namespace zavo {

namespace {

// Small enough to be scanned while the cache still holds it, large enough that reads are few.
constexpr size_t kPiece = 256 * 1024;

// From this size on a file is shown from the host's cache rather than copied: below it the copy
// costs a few fresh pages, less than mapping the file and watching it for changes.
constexpr size_t kMappedFrom = 1 << 20;

constexpr char kEndOfText = 0x1A;  // Ctrl-Z

// A CR, or an LF that no CR comes just before.
bool isEndAt(const char* text, size_t at) {
  const char c = text[at];
  return c == '\r' || (c == '\n' && !(at > 0 && text[at - 1] == '\r'));
}

}  // namespace

void LineTable::readAll(int channel, size_t expectedBytes) {
  if (expectedBytes >= kMappedFrom) map_ = mapRestOfText(channel);
  if (!map_)
    return readPieces(expectedBytes,
                      [&](char* out, size_t count) { return readTextInto(channel, out, count); });
  text_ = map_->bytes;
  starts_.push_back(0);
  size_ = scan(0, map_->size);
  finish();
}

bool LineTable::takeAgainIfChanged() {
  if (!map_ || mappedTextIntact(*map_)) return false;
  TextMap map = std::move(map_);
  const size_t expectedBytes = map->size;
  releaseMappedBytes(*map);
  *this = LineTable();
  int64_t at = 0;
  readPieces(expectedBytes, [&](char* out, size_t count) {
    const size_t got = readMappedTextAgain(*map, at, out, count);
    at += int64_t(got);
    return got;
  });
  return true;
}

template <typename Read>
void LineTable::readPieces(size_t expectedBytes, Read read) {
  reserve(expectedBytes + 1);
  starts_.push_back(0);
  for (;;) {
    if (size_ == capacity_) reserve(2 * capacity_);
    // Each piece ends on the room's boundary, so that the next one starts on it.
    const size_t end = std::min((size_ + kPiece) & ~(kTextRoomAlignment - 1), capacity_);
    const size_t from = size_;
    const size_t got = read(room_.get() + from, end - from);
    if (got == 0) break;
    size_ = scan(from, from + got);
    if (size_ < from + got) break;
  }
  finish();
}

void LineTable::finish() {
  // A start noted after a CR was noted before the LF that may follow it was read.
  for (size_t& at : starts_) at = startAfter(at);
  const size_t lastStart = lastEnd_ < 0 ? 0 : pastEnd(size_t(lastEnd_));
  count_ = ends_ + (lastStart < size_ ? 1 : 0);
}

void LineTable::reserve(size_t capacity) {
  TextRoom room = textRoom(capacity);
  if (size_ > 0) std::memcpy(room.get(), room_.get(), size_);
  room_ = std::move(room);
  text_ = room_.get();
  capacity_ = capacity;
}

void LineTable::noteEnd(size_t at) {
  ++ends_;
  lastEnd_ = int64_t(at);
  if (ends_ % kLinesPerStart == 0) starts_.push_back(at + 1);
}

// The line ends in text_[from, to): a CR, or an LF that no CR comes just before. A Ctrl-Z ends
// the text: the scan stops there and gives where it is, else `to`.
size_t LineTable::scan(size_t from, size_t to) {
  size_t at = from;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i eot = _mm_set1_epi8(kEndOfText);
  for (; at + 64 <= to; at += 64) {
    uint64_t crs = 0, lfs = 0, eots = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + at) + k);
      crs |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << (16 * k);
      lfs |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << (16 * k);
      eots |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, eot)))) << (16 * k);
    }
    // The block's end, if it holds one, is left to the byte-by-byte loop below.
    if (eots != 0) break;
    const uint64_t crBefore = (crs << 1) | uint64_t(at > 0 && text_[at - 1] == '\r');
    uint64_t ends = crs | (lfs & ~crBefore);
    if (ends == 0) continue;
    // Counted by clearing bits: a block holds an end or two, and std::popcount is a library
    // call on a machine baseline without the instruction.
    int found = 0;
    for (uint64_t e = ends; e != 0; e &= e - 1) ++found;
    if (ends_ % kLinesPerStart + found < kLinesPerStart) {
      ends_ += found;
      lastEnd_ = int64_t(at) + 63 - std::countl_zero(ends);
      continue;
    }
    for (; ends != 0; ends &= ends - 1) noteEnd(at + size_t(std::countr_zero(ends)));
  }
#endif
  for (; at < to; ++at) {
    if (text_[at] == kEndOfText) return at;
    if (isEndAt(text_, at)) noteEnd(at);
  }
  return to;
}

size_t LineTable::startOf(int64_t n) const {
  size_t at = starts_[size_t((n - 1) / kLinesPerStart)];
  for (int64_t skip = (n - 1) % kLinesPerStart; skip > 0; --skip) at = pastEnd(lineEndFrom(at));
  return at;
}

}  // namespace zavo
