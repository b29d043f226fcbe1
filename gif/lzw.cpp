// The LZW decoder: codes from a byte source, their strings into the rows of a row sink.
//
// This is the program's one hot loop on real data, so it is shaped for speed while giving, code
// for code, the screen of the plain algorithm (read a code, walk its prefix chain onto a pixel
// stack, put the pixels one by one):
//
// - Each code's whole string is known without a walk. Beside the prefix and suffix of the plain
//   tables, every entry keeps its string's length, its first pixel and its last 1-8 pixels packed
//   in one 64-bit word, with a link to the code whose string is everything before those. A string
//   of n pixels is written back to front in ceil(n/8) eight-byte moves, and most strings of a
//   photograph take a single move. A link may instead say that everything before the tail is
//   one colour, which is then filled without a walk: the long strings of flat pictures.
// - A string that lies wholly in the visible part of one row and does not end it is written
//   straight into that row of the sink's frame; one that lies wholly in the dropped part
//   (columns from 320 on) is only counted. Each takes one comparison. Every
//   other code (one that ends a row or crosses into the dropped part, the clear and end codes,
//   a code beyond next code) leaves the hot loop for a plain path.
// - The image data's sub-blocks are gathered a few kilobytes ahead into one run of bytes, so a
//   code is one unaligned load and a shift (see gatherData for why that changes no ending).
//
// The fast strings hold only while every chain runs through entries made since the last clear.
// The code read right after a clear is used unchecked and can point forward, to an entry left
// from before the clear or never made; from then until the next clear the decoder walks the
// plain prefix and suffix tables instead, exactly as the plain algorithm does. Well-formed
// streams never take that road.
#include "gif/lzw.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

#include "console/machine_part.h"

namespace zavo {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the packed strings are stored and moved as little-endian words");

constexpr int kTableSize = 4096;  // codes 0-4095
constexpr int kStackSize = 4096;  // the plain pixel stack
constexpr int kMaxCodeWidth = 12;
constexpr int kWindowBits = 57;  // of a word loaded at a code's byte, those from the code on

// The fast form of a string: its last ((length - 1) mod 8) + 1 pixels, the earliest in the low
// byte (its tail), and its meta: its length (bits 0-11), the link: the code whose string is all of
// this one but the tail, or the pixel that part is made of when it is one colour (bits 12-23, see
// linksToFill), and its first pixel (bits 24-31). A string since a clear has at most 4091
// pixels, so each field fits. Each entry also keeps the plain prefix, which the plain tables take
// from it only when a plain walk is about to need them (see syncPlainTables). The three are kept
// in tables of their own, each indexed by the code as it is: the hot loop then reads a string
// with two loads and makes an entry with three stores, no address worked out for either.
constexpr uint32_t kLengthMask = 0xfff;
constexpr int kBlockPrefixShift = 12;
constexpr uint32_t kBlockPrefixMask = uint32_t{0xfff} << kBlockPrefixShift;
constexpr int kFirstShift = 24;

inline int lengthOf(uint32_t meta) {
  return static_cast<int>(meta & kLengthMask);
}
inline uint32_t firstOf(uint32_t meta) {
  return meta >> kFirstShift;
}
// Whether all of the string before its tail is its first pixel over and over: then the link
// (bits 12-23) holds that pixel, where it otherwise holds a code from first free code on. So
// it holds for every string of up to 8 pixels, whose link is its first pixel from the root.
inline bool linksToFill(uint32_t meta) {
  return ((meta & kBlockPrefixMask) >> kBlockPrefixShift) == firstOf(meta);
}
constexpr uint64_t kEveryByte = 0x0101010101010101;
// The last pixel of a string, which is the plain suffix.
inline uint8_t lastOf(uint64_t tail, uint32_t meta) {
  return static_cast<uint8_t>(tail >> (8 * ((lengthOf(meta) - 1) & 7)));
}

// The numbers of one call. They are kept apart from its tables and buffers, so that the compiler
// can see that writing pixels never changes a number and keep those in registers.
struct DecoderState {
  int clearCode = 0, endCode = 0, firstFreeCode = 0, nextCode = 0;
  int initialCodeWidth = 0, codeWidth = 0, initialCodeMask = 0, codeMask = 0;
  int previousCode = 0, firstPixel = 0;
  bool forwardChains = false;  // since the last clear a code may have pointed forward: walk plainly
  int fastMadeEnd = 0;         // entries below this were made by the fast loop since the last sync
  bool plainTablesCleared = false;  // in this picture: until a plain walk needs them they are left

  // Bit reader: the next code starts at bit bitPosition of data (bit 0 the lowest of byte 0),
  // which holds dataLength bytes, gathered from the sub-blocks; from bitPosition up to safeLimit
  // every code width fits without a look at the end.
  int bitPosition = 0, dataLength = 0;
  int64_t safeLimit = 0;
  bool dataEnded = false;  // a sub-block of length 0 has been met: nothing more will be gathered

  // Raster. x is wide because a row of width 0 never ends and x then keeps growing.
  int left = 0, top = 0, xEnd = 0, yEnd = 0;
  int64_t x = 0;
  int y = 0;
  uint8_t* rowPixels = nullptr;  // the sink's row: where pixel `left` goes
  int visibleEnd = 0;            // x at which the visible part of the row ends (see startRow)
  // From left: x - left + length < fastEnd: the string is visible and leaves the row going on;
  // x >= visibleEnd and x - left + length < dropEnd: it is dropped, and the row goes on.
  int64_t fastEnd = 0, dropEnd = 0;
  bool interlaced = false;
  int pass = 0, rowStep = 0;
  bool rowsDone = false;

  bool operator==(const DecoderState&) const = default;
};

// The gathered image data: kGatherAhead bytes or more once gathering stops, at most one
// sub-block more, and 8 zero bytes past the end for whole-word loads.
constexpr int kGatherAhead = 4096;

// Everything the decoder keeps, as one record so that it can be reset as a whole.
struct LzwState {
  uint64_t tails[kTableSize]{};  // the fast table
  uint32_t metas[kTableSize]{};
  uint16_t madePrefixes[kTableSize]{};
  // Where the pixel after k pixels goes in a tail, as a factor: 1 << 8k. A multiplication by it
  // leaves the shifter, which only one register can steer, to the code reader.
  uint64_t places[8] = {1,
                        1 << 8,
                        1 << 16,
                        1 << 24,
                        uint64_t{1} << 32,
                        uint64_t{1} << 40,
                        uint64_t{1} << 48,
                        uint64_t{1} << 56};
  DecoderState numbers;
  uint16_t prefixes[kTableSize]{};  // the plain tables, for the plain walk
  uint8_t suffixes[kTableSize]{};   // only its low 8 bits ever reach the screen
  uint16_t pixelStack[kStackSize]{};
  uint8_t scratch[kStackSize + 1 + 8]{};  // the longest string and the spill of an eight-byte move
  uint8_t data[kGatherAhead + 255 + 8]{};
  ByteSource* source = nullptr;  // of the call under way
  RowSink sink;                  // a copy of the caller's, whose open row is the decoder's alone

  bool operator==(const LzwState&) const = default;
};

MachinePart<LzwState> LzwPart{"picture decoder", MachineLayer::pictures, resetGifDecoder};
LzwState& Lzw = LzwPart.value;

// The four interlace passes: the first row below top, and the row step.
struct InterlacePass {
  int firstRow, rowStep;
};
constexpr InterlacePass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
constexpr int kLastPass = static_cast<int>(std::size(kPasses)) - 1;

// Taking a byte from an empty sub-block: the picture stops there (see needBits).
struct OutOfData {};

// ---- Bit reader -------------------------------------------------------------------------------

void flushRow();

// Moves the unread bytes to the front of Lzw.data and gathers sub-blocks behind them until there
// are kGatherAhead bytes or a sub-block of length 0 (the terminator, or a length read past the
// source's end) ends the data.
//
// The plain reader takes a sub-block only when a code needs its bits, and taking a byte from an
// empty one ends its picture with an error. Gathering ahead changes neither the codes nor that
// ending: the picture stops at the first code that needs bits past the data gathered, the very
// code at which the plain reader meets the empty sub-block, and the source then stands just past
// it in both. Ahead of a normal ending it may have read further, but nothing reads the source
// after a picture that ends so.
void gatherData() {
  DecoderState& d = Lzw.numbers;
  const int consumed = d.bitPosition >> 3;
  d.dataLength -= consumed;
  std::memmove(Lzw.data, Lzw.data + consumed, static_cast<size_t>(d.dataLength));
  d.bitPosition &= 7;
  while (!d.dataEnded && d.dataLength < kGatherAhead) {
    const int length = readByte(*Lzw.source);
    if (length == 0) {
      d.dataEnded = true;
      break;
    }
    readInto(*Lzw.source, Lzw.data + d.dataLength, length);
    d.dataLength += length;
  }
  std::memset(Lzw.data + d.dataLength, 0, 8);
  d.safeLimit = 8 * d.dataLength - kMaxCodeWidth;
}

// Called when bitPosition has passed safeLimit: gathers more data if there is more, and stops the
// picture, with the frame showing all that was drawn, when a code of `width` bits no longer fits
// in what there is.
[[gnu::noinline]] void needBits(int width) {
  DecoderState& d = Lzw.numbers;
  if (!d.dataEnded) gatherData();
  if (d.bitPosition + width > 8 * d.dataLength) {
    flushRow();
    throw OutOfData{};
  }
}

// Codes are packed least significant bit first. Only the low 19 bits of the word can be used
// (7 of offset, 12 of code), all within the data or its zero bytes.
[[gnu::always_inline]] inline int64_t codeAt(int64_t bitPosition, int64_t codeMask) {
  uint64_t word;
  std::memcpy(&word, Lzw.data + (bitPosition >> 3), 8);
  return static_cast<int64_t>(word >> (bitPosition & 7)) & codeMask;
}

int readCode() {
  DecoderState& d = Lzw.numbers;
  if (d.bitPosition > d.safeLimit) needBits(d.codeWidth);
  const int code = static_cast<int>(codeAt(d.bitPosition, d.codeMask));
  d.bitPosition += d.codeWidth;
  return code;
}

// ---- Raster -----------------------------------------------------------------------------------
//
// Strings go straight into the sink's row, in whole eight-byte moves that may spill up to seven
// bytes past their end: into the row's later part, which the next strings overwrite, or past
// the visible part of the row, which the sink puts right when the row is closed (flushRow). The
// sink shows a row's pixels only as it closes it.

// Where the visible part of the current row ends (absolute x). A row of width 0 never ends, so
// it reaches the frame's right edge.
void startRow() {
  DecoderState& d = Lzw.numbers;
  RowSink& sink = Lzw.sink;
  const bool rowEnds = d.xEnd > d.left;
  openRow(sink, d.y, d.left, rowEnds ? d.xEnd - d.left : kFrameWidth);
  d.visibleEnd = d.left + sink.visible;
  d.fastEnd = (rowEnds ? std::min(d.visibleEnd + 1, d.xEnd) : d.visibleEnd + 1) - d.left;
  d.dropEnd = rowEnds ? d.xEnd - d.left : std::numeric_limits<int64_t>::max();
  d.rowPixels = sink.row;
}

// The row's drawing so far made exact, and shown.
void flushRow() {
  const DecoderState& d = Lzw.numbers;
  closeRow(Lzw.sink, d.x - d.left);
}

void nextRow() {
  DecoderState& d = Lzw.numbers;
  flushRow();
  if (!d.interlaced) {
    d.y += 1;
  } else {
    d.y += d.rowStep;
    // A pass whose first row is already past the end holds no row; after the fourth pass the
    // rows just go on by two.
    while (d.y >= d.yEnd && d.pass < kLastPass) {
      ++d.pass;
      d.y = d.top + kPasses[d.pass].firstRow;
      d.rowStep = kPasses[d.pass].rowStep;
    }
  }
  d.x = d.left;
  startRow();
  d.rowsDone = d.y > kFrameHeight - 1;
}

// Pixels left in the current row. A row of width 0 never ends: x starts at its end and moves
// past it at the first pixel.
inline int64_t pixelsLeftInRow() {
  const DecoderState& d = Lzw.numbers;
  return d.xEnd > d.x ? d.xEnd - d.x : std::numeric_limits<int64_t>::max();
}

// putPixel for a run of pixels, row by row: the visible part is copied, the rest only counted.
// The copy goes in eight-byte moves, which the eight-byte moves that have just written `pixels`
// hand on without a wait (a wider copy would wait for them to reach the cache); the last may
// spill up to seven bytes, as the strings' own moves do, and read as many past the pixels.
void putPixels(const uint8_t* pixels, int64_t count) {
  DecoderState& d = Lzw.numbers;
  while (count > 0) {
    int64_t inRow = std::min(count, pixelsLeftInRow());
    if (d.x < d.visibleEnd) {
      int64_t visible = std::min<int64_t>(inRow, d.visibleEnd - d.x);
      uint8_t* out = d.rowPixels + (d.x - d.left);
      for (int64_t at = 0; at < visible; at += 8) {
        uint64_t word;
        std::memcpy(&word, pixels + at, 8);
        std::memcpy(out + at, &word, 8);
      }
    }
    d.x += inRow;
    pixels += inRow;
    count -= inRow;
    if (d.x == d.xEnd) nextRow();
  }
}

void putPixel(int value) {
  const uint8_t pixel[8] = {static_cast<uint8_t>(value & 255)};
  putPixels(pixel, 1);
}

// ---- The code table ---------------------------------------------------------------------------

void resetCodeTable() {
  DecoderState& d = Lzw.numbers;
  d.nextCode = d.firstFreeCode;
  d.codeWidth = d.initialCodeWidth;
  d.codeMask = d.initialCodeMask;
}

[[gnu::always_inline]] inline void advanceNextCode() {
  DecoderState& d = Lzw.numbers;
  ++d.nextCode;
  if (d.nextCode > d.codeMask && d.codeWidth < kMaxCodeWidth) {
    ++d.codeWidth;
    d.codeMask = d.codeMask * 2 + 1;
  }
}

// A string in registers: the fast form of one table entry.
struct FastString {
  uint64_t tail;
  uint32_t meta;
};

// The string of `prefix` (given whole) followed by `pixel`: the prefix's tail with one more
// pixel, or, once the prefix's is full, a fresh tail after all of the prefix. When the prefix is
// one colour throughout, that colour stands in the link for it (see copyString).
[[gnu::always_inline]] inline FastString extendString(FastString from, int64_t prefix,
                                                      uint32_t pixel) {
  const unsigned tailPixels = from.meta & 7;  // of the prefix, mod 8; 0: its tail is full
  const uint32_t meta = from.meta + 1;        // one pixel longer; the first pixel stays
  if (tailPixels != 0) [[likely]]
    return {from.tail | pixel * Lzw.places[tailPixels], meta};
  const uint32_t first = firstOf(from.meta);
  const bool oneColour = linksToFill(from.meta) && from.tail == first * kEveryByte;
  const uint32_t link = oneColour ? first : static_cast<uint32_t>(prefix);
  return {pixel, (meta & ~kBlockPrefixMask) | link << kBlockPrefixShift};
}

inline FastString stringOf(int64_t code) {
  return {Lzw.tails[code], Lzw.metas[code]};
}

// firstOf(stringOf(code).meta), read on its own: one load, where taking it from the meta in a
// register would take two steps.
inline uint32_t firstPixelOf(int64_t code) {
  uint8_t first;
  std::memcpy(&first, reinterpret_cast<const uint8_t*>(&Lzw.metas[code]) + kFirstShift / 8, 1);
  return first;
}

// lengthOf(stringOf(code).meta), from the meta's low half alone.
inline int64_t lengthAt(int64_t code) {
  uint16_t low;
  std::memcpy(&low, &Lzw.metas[code], 2);
  return low & kLengthMask;
}

inline void storeEntry(int64_t at, FastString string, int64_t prefix) {
  Lzw.tails[at] = string.tail;
  Lzw.metas[at] = string.meta;
  Lzw.madePrefixes[at] = static_cast<uint16_t>(prefix);
}

// The plain tables take the entries the hot loop has made since they last did, before a plain
// walk. Entries up to fastMadeEnd were all made by the hot loop since then (each of its phases
// makes a run from first free code on, and a plain phase is always preceded by this), so the
// fast table holds the newest of each.
void syncPlainTables() {
  DecoderState& d = Lzw.numbers;
  if (!d.plainTablesCleared) {
    // Every entry not made in this picture reads as 0, as in the plain algorithm.
    std::memset(Lzw.prefixes, 0, sizeof Lzw.prefixes);
    std::memset(Lzw.suffixes, 0, sizeof Lzw.suffixes);
    d.plainTablesCleared = true;
  }
  for (int code = d.firstFreeCode; code < d.fastMadeEnd; ++code) {
    Lzw.prefixes[code] = Lzw.madePrefixes[code];
    Lzw.suffixes[code] = lastOf(Lzw.tails[code], Lzw.metas[code]);
  }
  d.fastMadeEnd = 0;
}

// Writes the string whose last tail is `last` to out[0, length), back to front, in eight-byte
// moves, and a run of one colour before the tails in eight-byte fills; the first move spills up
// to seven bytes past the end, so out must have room for them. Flat pictures are mostly such
// runs, which then cost no walk.
[[gnu::always_inline]] inline void copyString(uint8_t* out, FastString last) {
  int position = (lengthOf(last.meta) - 1) & ~7;
  std::memcpy(out + position, &last.tail, 8);
  uint32_t meta = last.meta;
  while (position > 0) {
    if (linksToFill(meta)) {
      const uint64_t fill = firstOf(meta) * kEveryByte;
      for (int at = 0; at < position; at += 8) std::memcpy(out + at, &fill, 8);
      return;
    }
    const uint32_t link = (meta & kBlockPrefixMask) >> kBlockPrefixShift;
    meta = Lzw.metas[link];
    position -= 8;
    std::memcpy(out + position, &Lzw.tails[link], 8);
  }
}

// copyString out of the hot loop, which it would crowd, for `code`, which is in the table: next
// code's entry is made before its string is written. Only the two numbers cross the call, so
// that the loop keeps its own in registers around it.
[[gnu::noinline]] void copyLongString(uint8_t* out, int64_t code) {
  copyString(out, stringOf(code));
}

// What the code loop's helpers give back besides a code for decodeImage: go on, the rows-done
// flag has stopped the picture, the table has just filled.
constexpr int kGoOn = -3;
constexpr int kRowsDone = -1;
constexpr int kTableFull = -2;

// The string of `code`, which is at most next code (next code's is the previous string and its
// own first pixel). Only while every chain is well formed.
inline FastString wellFormedString(int code) {
  const DecoderState& d = Lzw.numbers;
  if (code == d.nextCode) {
    const FastString before = stringOf(d.previousCode);
    return extendString(before, d.previousCode, firstOf(before.meta));
  }
  return stringOf(code);
}

// One code of the well-formed loop that is not a plain string within a row: the clear code, the end
// code and a code beyond next code go back to decodeImage; any other is made and put as the
// plain algorithm does, through putPixels, which ends rows as it goes.
[[gnu::noinline]] int wellFormedCodeByTheWay(int code) {
  DecoderState& d = Lzw.numbers;
  if (static_cast<unsigned>(code - d.clearCode) < 2 || code > d.nextCode) return code;
  const FastString string = wellFormedString(code);
  if (d.nextCode < kTableSize) {
    storeEntry(d.nextCode,
               extendString(stringOf(d.previousCode), d.previousCode, firstOf(string.meta)),
               d.previousCode);
    advanceNextCode();
  }
  d.previousCode = code;
  copyString(Lzw.scratch, string);
  putPixels(Lzw.scratch, lengthOf(string.meta));
  return d.rowsDone ? kRowsDone : kGoOn;
}

// The decode loop's ordinary codes while every chain is well formed: the hot loop. It takes code
// after code and gives back the first clear code, end code or code beyond next code, for
// decodeImage to deal with; or kRowsDone when the rows-done flag stops the picture after a code;
// or, unless kFull, kTableFull once the table has filled, for the loop that makes no entries. Each
// string is known whole, and next code's string is that of the previous code followed by this
// code's first pixel.
//
// What changes on every code lives in locals here, so that it stays in registers; it goes back
// to Lzw.numbers around the calls that read or change it there. The next entry is made from the
// previous code's string, read again from the table. The clear and end codes' entries hold the
// greatest length, which no row's visible part holds, so that only the dropped-part test need
// look for them.
//
// Its numbers are all 64-bit, which spares the widening of each before it indexes a table.
template <bool kFull>
[[gnu::noinline]] int runWellFormedCodes() {
  DecoderState& d = Lzw.numbers;
  int64_t bitPosition = d.bitPosition, safeLimit = d.safeLimit;
  // Where the next string goes, as an address: row + x. A row with none visible lets x grow far
  // past the frame, so this is a number, made a pointer only where the string is written.
  auto rowAddress = [&] { return reinterpret_cast<intptr_t>(d.rowPixels); };
  intptr_t at = rowAddress() + (d.x - d.left), fastEnd = rowAddress() + d.fastEnd;
  int64_t nextCode = d.nextCode, codeWidth = d.codeWidth, codeMask = d.codeMask;
  int64_t previous = d.previousCode;
  // The codes are taken from a window of the data: a word loaded at bitPosition's byte holds at
  // least kWindowBits bits from bitPosition on, so the codes that start up to windowLimit are cut
  // from it with a mask and a shift, and only then is it loaded again. windowLimit is never past
  // safeLimit, so the one comparison a code also says when the data must be looked at.
  uint64_t window = 0;
  int64_t windowLimit = -1;  // loaded at the first code
  auto loadWindow = [&] {
    std::memcpy(&window, Lzw.data + (bitPosition >> 3), 8);
    window >>= bitPosition & 7;
    windowLimit = std::min(bitPosition + (kWindowBits - kMaxCodeWidth), safeLimit);
  };
  auto save = [&] {
    d.bitPosition = static_cast<int>(bitPosition);
    d.x = (at - rowAddress()) + d.left;
    d.nextCode = static_cast<int>(nextCode);
    d.codeWidth = static_cast<int>(codeWidth);
    d.codeMask = static_cast<int>(codeMask);
    d.previousCode = static_cast<int>(previous);
  };
  auto reload = [&] {
    bitPosition = d.bitPosition;
    safeLimit = d.safeLimit;
    windowLimit = -1;
    at = rowAddress() + (d.x - d.left);
    fastEnd = rowAddress() + d.fastEnd;
    nextCode = d.nextCode;
    codeWidth = d.codeWidth;
    codeMask = d.codeMask;
    previous = d.previousCode;
  };
  for (;;) {
    if (bitPosition > windowLimit) [[unlikely]] {
      if (bitPosition > safeLimit) {
        save();
        needBits(static_cast<int>(codeWidth));
        bitPosition = d.bitPosition;
        safeLimit = d.safeLimit;
      }
      loadWindow();
    }
    const int64_t code = static_cast<int64_t>(window) & codeMask;
    window >>= codeWidth;
    bitPosition += codeWidth;

    // A code in the table is read in parts, each with a load of its own (its whole meta only for
    // a long string); next code's string is made whole.
    uint64_t tail;
    int64_t length;
    uint32_t first;
    if (kFull || code < nextCode) [[likely]] {
      tail = Lzw.tails[code];
      length = lengthAt(code);
      first = firstPixelOf(code);
    } else if (code == nextCode) {
      // Next code itself: the previous string and its own first pixel, made into the table
      // at once for a long string's copy (and made again below, the same). (A code equal to
      // next code is always below 4096.)
      const FastString before = stringOf(previous);
      first = firstOf(before.meta);
      const FastString made = extendString(before, previous, first);
      storeEntry(nextCode, made, previous);
      tail = made.tail;
      length = lengthOf(made.meta);
    } else {
      save();
      return static_cast<int>(code);
    }
    if (at + length < fastEnd) [[likely]] {
      uint8_t* out = reinterpret_cast<uint8_t*>(at);
      std::memcpy(out, &tail, 8);
      if (length > 8) copyLongString(out, code);
    } else if (const int64_t x = at - rowAddress();
               x >= d.visibleEnd - d.left && x + length < d.dropEnd &&
               static_cast<uint64_t>(code - d.clearCode) >= 2) {
      // Wholly dropped, and the row goes on (for ever, in a row of width 0): only counted.
    } else {
      save();
      const int ending = wellFormedCodeByTheWay(static_cast<int>(code));
      if (ending != kGoOn) return ending;
      reload();
      if (!kFull && nextCode == kTableSize) return kTableFull;
      continue;
    }
    if constexpr (!kFull) {
      // The previous string is read again from the table rather than kept: it is at hand there,
      // and a register is worth more to the loop.
      storeEntry(nextCode, extendString(stringOf(previous), previous, first), previous);
      if (++nextCode > codeMask) [[unlikely]] {
        if (codeWidth < kMaxCodeWidth) {
          ++codeWidth;
          codeMask = codeMask * 2 + 1;
        } else {
          at += length;
          previous = code;
          save();
          return kTableFull;
        }
      }
    }
    at += length;
    previous = code;
  }
}

// The well-formed loop, and once the table is full the one that makes no entries.
int runWellFormedCodes() {
  if (Lzw.numbers.nextCode < kTableSize) {
    const int ending = runWellFormedCodes<false>();
    if (ending != kTableFull) return ending;
  }
  return runWellFormedCodes<true>();
}

// One ordinary code by the plain walk over the plain prefix and suffix tables. A damaged stream can
// make a chain that needs more than the pixel stack's 4096 entries or that loops and never
// reaches a root; such a code ends the picture as a code beyond next code does: nothing of it is
// drawn. Gives false then.
bool expandChain(int code) {
  DecoderState& d = Lzw.numbers;
  int count = 0;
  int c = code;
  if (code == d.nextCode) {
    Lzw.pixelStack[count++] = static_cast<uint16_t>(d.firstPixel);
    c = d.previousCode;
  }
  while (c >= d.firstFreeCode) {
    if (count == kStackSize) return false;
    Lzw.pixelStack[count++] = Lzw.suffixes[c];
    c = Lzw.prefixes[c];
  }
  d.firstPixel = c;
  Lzw.scratch[0] = static_cast<uint8_t>(c);
  for (int i = 0; i < count; ++i)
    Lzw.scratch[1 + i] = static_cast<uint8_t>(Lzw.pixelStack[count - 1 - i]);
  putPixels(Lzw.scratch, count + 1);
  if (d.nextCode < kTableSize) {
    Lzw.prefixes[d.nextCode] = static_cast<uint16_t>(d.previousCode);
    Lzw.suffixes[d.nextCode] = static_cast<uint8_t>(d.firstPixel);
    advanceNextCode();
  }
  return true;
}

void startDecoder(const ImageDescriptor& image, ByteSource& source, const RowSink& sink) {
  DecoderState& d = Lzw.numbers;
  // Every number anew. The plain tables are built anew by the first syncPlainTables, if any. Of
  // the fast table only the roots are set: an entry above them is read only once it has been
  // made in this picture.
  d = DecoderState{};
  Lzw.source = &source;
  Lzw.sink = sink;
  const int m = image.minCodeSize;
  d.clearCode = 1 << m;
  d.endCode = d.clearCode + 1;
  d.firstFreeCode = d.clearCode + 2;
  d.nextCode = d.firstFreeCode;
  d.initialCodeWidth = d.codeWidth = m + 1;
  d.initialCodeMask = d.codeMask = (1 << (m + 1)) - 1;
  // The roots: every code below the clear code is its own one-pixel string, the rest of its
  // tail 0, as extendString needs. The clear and end codes get the greatest length, which no
  // row's visible part holds (see runWellFormedCodes); no string is ever built on them.
  for (int code = 0; code < d.firstFreeCode; ++code) {
    const uint32_t pixel = static_cast<uint8_t>(code);
    Lzw.tails[code] = pixel;
    Lzw.metas[code] =
        code < d.clearCode ? pixel << kFirstShift | pixel << kBlockPrefixShift | 1 : kLengthMask;
  }
  d.safeLimit = -kMaxCodeWidth;  // no data yet
  d.left = image.left;
  d.top = image.top;
  d.xEnd = image.left + image.width;
  d.yEnd = image.top + image.height;
  d.x = image.left;
  d.y = image.top;
  d.interlaced = image.interlaced;
  d.pass = 0;
  d.rowStep = kPasses[0].rowStep;
  startRow();
}

// The codes of the picture, up to its end.
void decodeCodes() {
  DecoderState& d = Lzw.numbers;
  for (;;) {
    int code;
    if (!d.forwardChains) {
      code = runWellFormedCodes();  // gives back only a clear code, the end code or one beyond
      if (code == kRowsDone) break;
    } else {
      code = readCode();
    }
    if (code == d.endCode) break;
    if (code == d.clearCode) {
      if (!d.forwardChains) d.fastMadeEnd = std::max(d.fastMadeEnd, d.nextCode);
      resetCodeTable();
      code = readCode();
      d.previousCode = d.firstPixel = code;
      // Only a pixel after a clear starts well-formed chains: a code from first free code on points
      // forward, and a string built on the clear or end code is left to the plain walk too.
      d.forwardChains = code >= d.clearCode;
      if (d.forwardChains) syncPlainTables();
      putPixel(code);
    } else {
      if (code > d.nextCode) break;
      if (!expandChain(code)) break;
      d.previousCode = code;
    }
    if (code == d.endCode || d.rowsDone) break;
  }
  flushRow();
}

}  // namespace

ImageEnd decodeImage(const ImageDescriptor& image, ByteSource& source, const RowSink& sink) {
  // A minimum code size above 11 would make codes wider than 12 bits, which no table here
  // holds: such a picture ends before its first code, with the background shown.
  if (image.minCodeSize > kMaxCodeWidth - 1) return ImageEnd::finished;
  startDecoder(image, source, sink);
  try {
    decodeCodes();
  } catch (const OutOfData&) {
    return ImageEnd::outOfData;
  }
  return ImageEnd::finished;
}

void resetGifDecoder() {
  std::destroy_at(&Lzw);
  std::construct_at(&Lzw);
}

}  // namespace zavo
