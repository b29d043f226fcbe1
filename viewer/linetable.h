// The text viewer's lines: the file's whole text kept in memory, split into lines as
// readLine would give them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "console/dos/files.h"

namespace zavo {

// The file's text, kept once as it is in the file (up to a Ctrl-Z that ends it), and where every
// 64th line starts, so that memory stays the file's own size however short its lines. A large
// file is shown from the host's cache of it, not copied, and its line ends found where it lies;
// a small one is read into the table, each piece scanned while it is still in the cache. Either
// way the open costs little more than reading the file. The lines are those readLine gives:
// each ends at CR LF, LF or a lone CR, and the last one may have no end. Lines are numbered from
// 1; a number past the last line is an empty line (the blank last row of the final page). Every
// line of the file is kept, however many there are.
//
// A file shown from the cache may be cut short or written by another program while it is on
// view: a line whose bytes could not be read is given as empty, and takeAgainIfChanged then
// reads the file as it now is into the table, where nothing can change it again.
class LineTable {
 public:
  // Reads the whole text on the input channel; the file's length is what is expected of it.
  void readAll(int channel, size_t expectedBytes);
  // True when the file shown from the cache changed since it was taken, or a line of it could
  // not be read: it has been taken again, and the lines given since it was last asked may have
  // been wrong.
  bool takeAgainIfChanged();
  int64_t count() const { return count_; }

  // Lines first to first + n - 1, in order, to `show`.
  template <typename Show>
  void forEach(int64_t first, int n, Show show) const {
    size_t at = first >= 1 && first <= count_ ? startOf(first) : size_;
    for (int k = 0; k < n; ++k) {
      const size_t end = at < size_ ? lineEndFrom(at) : size_;
      // Once pages are lost, what was cut off reads as zeros: one line as long as the rest of
      // the file, which would take long to print, for a page that is drawn again anyway.
      if (at >= size_ || lost()) {
        show(std::string_view{});
        at = size_;
        continue;
      }
      show(std::string_view(text_ + at, end - at));
      at = end < size_ ? pastEnd(end) : size_;
    }
  }

 private:
  static constexpr int64_t kLinesPerStart = 64;

  template <typename Read>
  void readPieces(size_t expectedBytes, Read read);
  void finish();
  void reserve(size_t capacity);
  void noteEnd(size_t at);
  size_t scan(size_t from, size_t to);
  bool lost() const { return map_ && mappedTextLost(*map_); }
  size_t pastEnd(size_t end) const { return startAfter(end + 1); }
  // `at` just past a line's end character: past the LF too when that was a CR LF's CR.
  size_t startAfter(size_t at) const {
    return at > 0 && at < size_ && text_[at - 1] == '\r' && text_[at] == '\n' ? at + 1 : at;
  }
  size_t lineEndFrom(size_t at) const {
    while (at < size_ && text_[at] != '\r' && text_[at] != '\n') ++at;
    return at;
  }
  size_t startOf(int64_t n) const;

  const char* text_ = nullptr;  // the room's, or the map's
  TextRoom room_;
  TextMap map_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::vector<size_t> starts_;  // lines 1, 65, 129, ...
  int64_t ends_ = 0;            // line ends found
  int64_t lastEnd_ = -1;        // where the last of them is
  int64_t count_ = 0;
};

}  // namespace zavo
