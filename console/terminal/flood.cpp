// The layout follows the emulation's own (found by experiment with the platform's library): a
// character at the right margin leaves the cursor there with a wrap pending, which the next
// character takes (new line, column 0). A control that moves the cursor drops a pending wrap,
// one that leaves it where it is keeps it: TAB at the margin, and LF on the bottom row (which
// scrolls), where all of a flood's LFs are. LF keeps the column. A pen sequence moves nothing
// and keeps a wrap pending; a line scrolls in erased in the pen in force.
#include "console/terminal/flood.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

#include "console/machine_part.h"

namespace zavo {

namespace {

constexpr uint8_t kEsc = 0x1B, kShiftOut = 0x0E;
constexpr int kTabWidth = 8;

// Where each line of a flood begins: the byte, the column, whether a wrap was pending. Kept
// from one plan to the next.
struct LineStart {
  size_t at;
  int column;
  bool pendingWrap;

  bool operator==(const LineStart&) const = default;
};
MachinePart<std::vector<LineStart>> LineStartsPart{"flood's line starts", MachineLayer::terminal};
std::vector<LineStart>& LineStarts = LineStartsPart.value;

struct Sequence {
  char leader = 0;
  std::string_view parameters, intermediates;
  char final = 0;
};

// The numbers of a CSI's parameters, empty ones as 0.
std::vector<int> numbers(std::string_view parameters) {
  std::vector<int> out;
  size_t from = 0;
  while (from <= parameters.size()) {
    size_t to = parameters.find_first_of(";:", from);
    if (to == std::string_view::npos) to = parameters.size();
    int value = 0;
    std::from_chars(parameters.data() + from, parameters.data() + to, value);
    out.push_back(value);
    from = to + 1;
  }
  return out;
}

void setMode(PlainModes& modes, bool dec, int mode, bool on) {
  if (!dec) {
    if (mode == 4) modes.insert = on;
    if (mode == 20) modes.newline = on;
    return;
  }
  if (mode == 5) modes.reverseScreen = on;
  if (mode == 6) modes.origin = on;
  if (mode == 7) modes.noWrap = !on;
  if (mode == 69) modes.margins = on;
}

// The final bytes of CSIs that move the cursor, erase, edit, report or set colours: none of
// them changes how text that follows is laid out.
constexpr std::string_view kHarmlessFinals = "@ABCDEFGHIJKLMPSTXZ`abcdefmnqtux";
constexpr auto kHarmlessFinal = [] {
  std::array<bool, 128> table{};
  for (char c : kHarmlessFinals) table[size_t(c)] = true;
  return table;
}();

void followControl(PlainModes& modes, const Sequence& s, int rows) {
  if ((s.final == 'h' || s.final == 'l') && s.intermediates.empty()) {
    if (s.leader != 0 && s.leader != '?') return;
    for (int mode : numbers(s.parameters)) setMode(modes, s.leader == '?', mode, s.final == 'h');
    return;
  }
  if (s.final == 'r' && s.leader == 0 && s.intermediates.empty()) {
    const std::vector<int> n = numbers(s.parameters);
    const int top = n.empty() ? 0 : n[0], bottom = n.size() < 2 ? 0 : n[1];
    modes.region = top > 1 || (bottom != 0 && bottom < rows);
    return;
  }
  if (s.final == 's' && s.leader == 0 && s.intermediates.empty()) return;
  if (s.final == 'q' && s.intermediates == " ") return;
  if (s.intermediates.empty() && uint8_t(s.final) < 128 && kHarmlessFinal[uint8_t(s.final)]) return;
  if (s.final == 'g' || s.final == 'W') {
    modes.tabsMoved = true;
    return;
  }
  modes.unknown = true;
}

void followEscape(PlainModes& modes, std::string_view intermediates, char final) {
  if (intermediates.empty()) {
    switch (final) {
      case 'c': {
        // The emulation's full reset leaves the screen reversed as it was.
        const bool reverseScreen = modes.reverseScreen;
        modes = PlainModes{};
        modes.reverseScreen = reverseScreen;
        return;
      }
      case 'H':
        modes.tabsMoved = true;
        return;
      case '7':
      case '8':
      case '=':
      case '>':
      case 'D':
      case 'E':
      case 'M':
        return;
      default:
        modes.unknown = true;
        return;
    }
  }
  // Double-height and double-width lines halve the margin of a row, and keep it as the row
  // scrolls: the alignment test and single width are harmless.
  if (intermediates == "#") {
    if (final == '3' || final == '4' || final == '6') modes.unknown = true;
    return;
  }
  if (intermediates == "(") {
    modes.charset = final != 'B';
    return;
  }
  // Other sets are designated for shifts, which end the plain state themselves.
  if (intermediates == ")" || intermediates == "*" || intermediates == "+") return;
  modes.unknown = true;
}

// The sequence starting at `at` (an ESC); returns where it ends.
size_t followSequence(PlainModes& modes, std::string_view bytes, size_t at, int rows) {
  size_t i = at + 1;
  if (i >= bytes.size()) return i;
  if (bytes[i] == '[') {
    Sequence s;
    ++i;
    if (i < bytes.size() && bytes[i] >= 0x3C && bytes[i] <= 0x3F) s.leader = bytes[i++];
    const size_t parameters = i;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    s.parameters = bytes.substr(parameters, i - parameters);
    const size_t intermediates = i;
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
    s.intermediates = bytes.substr(intermediates, i - intermediates);
    if (i >= bytes.size()) return i;
    s.final = bytes[i];
    followControl(modes, s, rows);
    return i + 1;
  }
  if (bytes[i] == ']' || bytes[i] == 'P') {
    // A string, to its BEL or ST: titles, colours, status requests; none lays text out.
    for (++i; i < bytes.size(); ++i) {
      if (bytes[i] == '\a') return i + 1;
      if (bytes[i] == char(kEsc) && i + 1 < bytes.size() && bytes[i + 1] == '\\') return i + 2;
    }
    return i;
  }
  const size_t intermediates = i;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i >= bytes.size()) return i;
  followEscape(modes, bytes.substr(intermediates, i - intermediates), bytes[i]);
  return i + 1;
}

}  // namespace

bool plainModes(const PlainModes& m) {
  return !m.insert && !m.newline && !m.origin && !m.noWrap && !m.margins && !m.region &&
         !m.charset && !m.unknown && !m.tabsMoved && !m.reverseScreen;
}

void followModes(PlainModes& modes, std::string_view bytes, int rows) {
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t c = uint8_t(bytes[i]);
    if (c == kEsc) {
      i = followSequence(modes, bytes, i, rows);
      continue;
    }
    // Shifts to G1 are not followed: the plain state waits for a reset.
    if (c == kShiftOut) modes.unknown = true;
    ++i;
  }
}

namespace {

// Whether all of a block of bytes is plain, without a branch a byte.
bool plainBlock(const char* bytes, size_t length) {
  unsigned odd = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = uint8_t(bytes[i]);
    odd |= unsigned(uint8_t(c - 0x20) > 0x5E) & unsigned(c != '\r') & unsigned(c != '\n') &
           unsigned(c != '\t');
  }
  return odd == 0;
}

}  // namespace

namespace {

// Whether each colour of 38 or 48 in pen parameters has all of its own (5 and an index, or 2
// and three levels), none left empty or split by ':'. The emulation reads the parameters a
// short one lacks from those of the sequences before it, which a flood leaves out.
bool wholeColours(std::string_view parameters) {
  if (parameters.find('8') == std::string_view::npos) return true;
  bool typeOwed = false;
  int levelsOwed = 0;
  for (size_t from = 0; from <= parameters.size();) {
    size_t to = parameters.find(';', from);
    if (to == std::string_view::npos) to = parameters.size();
    const std::string_view group = parameters.substr(from, to - from);
    from = to + 1;
    if (typeOwed) {
      typeOwed = false;
      levelsOwed = group == "5" ? 1 : group == "2" ? 3 : 0;
      if (levelsOwed == 0) return false;
    } else if (levelsOwed > 0) {
      if (group.empty() || group.find(':') != std::string_view::npos) return false;
      --levelsOwed;
    } else if (group.size() >= 2 && (group[0] == '3' || group[0] == '4') && group[1] == '8' &&
               (group.size() == 2 || group[2] == ':')) {
      if (group.size() != 2) return false;
      typeOwed = true;
    }
  }
  return !typeOwed && levelsOwed == 0;
}

}  // namespace

size_t penSequenceEnd(std::string_view bytes, size_t at) {
  if (at + 2 >= bytes.size() || bytes[at] != char(kEsc) || bytes[at + 1] != '[') return 0;
  for (size_t i = at + 2; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == 'm') return wholeColours(bytes.substr(at + 2, i - at - 2)) ? i + 1 : 0;
    if ((c < '0' || c > '9') && c != ';' && c != ':') return 0;
  }
  return 0;
}

size_t plainEnd(std::string_view bytes) {
  constexpr size_t kBlock = 64;
  size_t from = bytes.size();
  for (;;) {
    while (from >= kBlock && plainBlock(bytes.data() + from - kBlock, kBlock)) from -= kBlock;
    while (from > 0 && plainByte(uint8_t(bytes[from - 1]))) --from;
    // A pen sequence's bytes but its ESC are plain: all of it is scanned by now.
    if (from == 0 || penSequenceEnd(bytes, from - 1) == 0) break;
    --from;
  }
  // Any other sequence is mostly made of plain bytes: the end begins after the last one.
  const size_t escape = from == 0 ? std::string_view::npos : bytes.rfind(char(kEsc), from - 1);
  if (escape != std::string_view::npos) {
    PlainModes scratch;
    from = std::max(from, followSequence(scratch, bytes, escape, 0));
  }
  return std::min(from, bytes.size());
}

namespace {

// A pen sequence met in a flood, after the lead, and how many parameters it gives the
// emulation.
struct PenSpan {
  size_t from, to;
  bool whole;
  int parameters;

  bool operator==(const PenSpan&) const = default;
};
MachinePart<std::vector<PenSpan>> PenSpansPart{"flood's pen spans", MachineLayer::terminal};
std::vector<PenSpan>& PenSpans = PenSpansPart.value;

// The pen after the pen sequence at `at`, and where it ends; false when it is not followed.
bool followPen(std::string_view text, size_t at, const PenAfter& penAfter, int& pen, size_t& end,
               bool& whole) {
  end = penSequenceEnd(text, at);
  if (end == 0 || !penAfter) return false;
  const PenStep step = penAfter(pen, text.substr(at + 2, end - at - 3));
  if (step.pen < 0 || step.pen > 255) return false;
  pen = step.pen;
  whole = step.whole;
  return true;
}

int parameterCount(std::string_view parameters) {
  return 1 + int(std::count_if(parameters.begin(), parameters.end(),
                               [](char c) { return c == ';' || c == ':'; }));
}

// The pen sequences to give the emulation for the pen in force at `screenFrom`: the last ones
// before it, from the last that sets the whole pen. The emulation keeps the parameters of each
// sequence past those of the next, and reads them for a colour left short: so before those go
// the earlier ones whose parameters would be left, each longer than all after it (in order,
// the pen then set whole).
void choosePenSequences(size_t screenFrom, FloodPlan& plan) {
  size_t last = PenSpans.size();
  while (last > 0 && PenSpans[last - 1].from >= screenFrom) --last;
  size_t first = last;
  while (first > 0 && !PenSpans[first - 1].whole) --first;
  if (first > 0) --first;
  int longest = 1;
  for (size_t n = first; n < last; ++n) longest = std::max(longest, PenSpans[n].parameters);
  for (size_t n = first; n-- > 0;) {
    if (PenSpans[n].parameters <= longest) continue;
    longest = PenSpans[n].parameters;
    plan.penSequences.emplace_back(PenSpans[n].from, PenSpans[n].to);
  }
  std::reverse(plan.penSequences.begin(), plan.penSequences.end());
  for (size_t n = first; n < last; ++n)
    plan.penSequences.emplace_back(PenSpans[n].from, PenSpans[n].to);
}

}  // namespace

bool planFlood(std::string_view text, int rows, int columns, FloodPlan& plan, int cursorRow,
               const PenAfter& penAfter) {
  // The cells and pens keep their memory from one plan to the next.
  std::string cellsKept = std::move(plan.cells);
  std::vector<uint8_t> pensKept = std::move(plan.pens);
  std::vector<std::pair<size_t, size_t>> sequencesKept = std::move(plan.penSequences);
  cellsKept.clear();
  pensKept.clear();
  sequencesKept.clear();
  plan = FloodPlan{};
  plan.cells = std::move(cellsKept);
  plan.pens = std::move(pensKept);
  plan.penSequences = std::move(sequencesKept);
  if (rows < 2 || columns < 2) return false;
  int pen = 0;
  size_t end = 0;
  bool whole = false;
  // The lead: up to a CR LF after as many line feeds as take the cursor to the bottom row and
  // one more, by when the last of them scrolled, so that the bottom row is new and blank.
  const int feedsToScroll = rows - std::clamp(cursorRow, 0, rows - 1);
  int feeds = 0;
  size_t lead = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == char(kEsc)) {
      if (!followPen(text, i, penAfter, pen, end, whole)) return false;
      i = end - 1;
      continue;
    }
    if (text[i] != '\n') continue;
    if (++feeds >= feedsToScroll && i > 0 && text[i - 1] == '\r') {
      lead = i + 1;
      break;
    }
  }
  if (lead == 0) return false;

  std::vector<LineStart>& starts = LineStarts;
  starts.assign(1, LineStart{lead, 0, false});
  PenSpans.clear();
  std::string& cells = plan.cells;
  std::vector<uint8_t>& pens = plan.pens;
  // The pens are kept from when one is not pen 0.
  bool penned = pen != 0;
  size_t line = cells.size();
  cells.append(size_t(columns), '\0');
  if (penned) pens.resize(cells.size(), uint8_t(pen));
  int column = 0;
  bool pendingWrap = false;
  // A line scrolls in blank in the pen in force.
  const auto newLine = [&](size_t at, int startColumn) {
    starts.push_back({at, startColumn, pendingWrap});
    line = cells.size();
    cells.append(size_t(columns), '\0');
    if (penned) pens.resize(cells.size(), uint8_t(pen));
  };
  for (size_t i = lead; i < text.size(); ++i) {
    const char c = text[i];
    if (c == char(kEsc)) {
      // A pen sequence moves nothing and keeps a wrap pending.
      if (!followPen(text, i, penAfter, pen, end, whole)) return false;
      PenSpans.push_back({i, end, whole, parameterCount(text.substr(i + 2, end - i - 3))});
      i = end - 1;
      if (!penned && pen != 0) {
        penned = true;
        pens.assign(cells.size(), 0);
      }
    } else if (c == '\r') {
      column = 0;
      pendingWrap = false;
    } else if (c == '\n') {
      newLine(i + 1, column);
    } else if (c == '\t') {
      if (!pendingWrap) column = std::min((column / kTabWidth + 1) * kTabWidth, columns - 1);
    } else {
      if (pendingWrap) {
        column = 0;
        pendingWrap = false;
        newLine(i, 0);
      }
      // The characters up to the next control or the margin, at once.
      size_t run = 1;
      const size_t room = size_t(columns - column);
      while (run < room && i + run < text.size() && uint8_t(text[i + run]) >= 0x20) ++run;
      std::memcpy(&cells[line + size_t(column)], text.data() + i, run);
      if (penned) std::memset(&pens[line + size_t(column)], pen, run);
      i += run - 1;
      column += int(run);
      if (column == columns) {
        column = columns - 1;
        pendingWrap = true;
      }
    }
  }
  // Only a flood of several screens is worth it.
  if (starts.size() < size_t(rows) * 2) return false;
  const size_t screenLine = starts.size() - size_t(rows);
  // The emulation goes on from a line it can be put at the start of: one begun with no wrap
  // pending.
  size_t from = screenLine;
  while (from > 0 && starts[from].pendingWrap) --from;
  if (starts[from].pendingWrap) return false;
  plan.lead = lead;
  plan.lineCount = screenLine;
  cells.resize(screenLine * size_t(columns));
  if (penned) pens.resize(cells.size());
  plan.screenFrom = starts[from].at;
  choosePenSequences(plan.screenFrom, plan);
  plan.screenColumn = starts[from].column;
  plan.unpushed = starts.size() - 1 - from;
  return true;
}

}  // namespace zavo
