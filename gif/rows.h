// Where the decoder's rows go: a 320x200 frame of one byte a pixel, row after row, which keeps
// only what lies on it (columns from 320 on and rows from 200 on are dropped).
//
// The decoder writes a row's pixels straight into the frame, in whole eight-byte moves that may
// spill up to seven bytes past what they mean to write; the sink puts right what a spill covered
// when the row is closed, so that the frame only ever shows pixels the decoder meant. Opening
// and closing are defined here, where the decoder's every row can inline them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zavo {

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;

struct RowSink {
  uint8_t* frame = nullptr;  // kFrameWidth x kFrameHeight, and 8 bytes more after its end
  uint8_t background = 0;    // what the frame shows where nothing has been drawn yet
  // Told of every run of pixels a closed row has put on the frame, once they are there.
  void (*shown)(int64_t pixels) = nullptr;
  // Told, as a row is opened and before anything goes there, of the bytes of the frame the row
  // may write: from its pixel 0 to the end of the last spill (offsets from the frame's start).
  void (*opening)(size_t begin, size_t end) = nullptr;

  // The open row: where its pixel 0 goes, how many of its pixels are on the frame, and the
  // frame's eight bytes after those, as they were when it was opened.
  uint8_t* row = nullptr;
  int visible = 0;
  uint64_t pastRow = 0;

  bool operator==(const RowSink&) const = default;
};

// Opens frame row y for the pixels from column `left` on (0-65535), of which there are `width`
// (0-65535; for a row that never ends, kFrameWidth): sets row and visible. The decoder may write
// row[0, visible + 7); nothing of a row with none visible (row then points at the frame's start).
inline void openRow(RowSink& sink, int y, int left, int width) {
  const int end = y < kFrameHeight ? std::max(std::min(left + width, kFrameWidth), left) : left;
  sink.visible = end - left;
  // A row with none visible may lie far below the frame: it is never written.
  const size_t at = sink.visible > 0 ? size_t(kFrameWidth) * size_t(y) + size_t(left) : 0;
  sink.row = sink.frame + at;
  if (sink.visible == 0) return;
  if (sink.opening) sink.opening(at, at + size_t(sink.visible) + 8);
  std::memcpy(&sink.pastRow, sink.row + sink.visible, 8);
}

// The open row's first `drawn` pixels are final: the spills are put right and the visible ones
// shown. A spill inside the row, past the pixels drawn when a picture stops, is put back to the
// background, which the frame must show wherever a row goes (no two rows of a picture share a
// frame row, so nothing else was there). Closing a row twice is harmless.
inline void closeRow(RowSink& sink, int64_t drawn) {
  if (sink.visible == 0) return;
  std::memcpy(sink.row + sink.visible, &sink.pastRow, 8);
  if (drawn <= 0) return;  // nothing was written into the row
  if (drawn < sink.visible) {
    const int64_t spill = std::min<int64_t>(7, sink.visible - drawn);
    std::memset(sink.row + drawn, sink.background, static_cast<size_t>(spill));
  }
  if (sink.shown) sink.shown(std::min<int64_t>(drawn, sink.visible));
}

}  // namespace zavo
