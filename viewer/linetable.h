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

// The file's text, kept once as it was read (up to a Ctrl-Z that ends it), and where every 64th
// line starts, so that memory stays the file's own size however short its lines. The text is
// read straight into the table and its line ends found where it lies, each piece while it is
// still in the cache, so the open costs little more than the read. The lines are those readLine
// gives: each ends at CR LF, LF or a lone CR, and the last one may have no end. Lines are
// numbered from 1; a number past the last line is an empty line (the blank last row of the
// final page). Every line of the file is kept, however many there are.
class LineTable {
 public:
  // Reads the whole text on the input channel; the file's length is what is expected of it.
  void readAll(int channel, size_t expectedBytes);
  int64_t count() const { return count_; }

  // Lines first to first + n - 1, in order, to `show`.
  template <typename Show>
  void forEach(int64_t first, int n, Show show) const {
    size_t at = first >= 1 && first <= count_ ? startOf(first) : size_;
    for (int k = 0; k < n; ++k) {
      if (at >= size_) {
        show(std::string_view{});
        continue;
      }
      const size_t end = lineEndFrom(at);
      show(std::string_view(text_.get() + at, end - at));
      at = end < size_ ? pastEnd(end) : size_;
    }
  }

 private:
  static constexpr int64_t kLinesPerStart = 64;

  void reserve(size_t capacity);
  void noteEnd(size_t at);
  void scan(size_t from, size_t to);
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

  TextRoom text_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::vector<size_t> starts_;  // lines 1, 65, 129, ...
  int64_t ends_ = 0;            // line ends found
  int64_t lastEnd_ = -1;        // where the last of them is
  int64_t count_ = 0;
};

}  // namespace zavo
