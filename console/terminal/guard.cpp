// The guard's parser follows libvterm's own reading of the bytes (found by experiment with the
// platform's library): C0 controls inside a sequence act at once, DEL inside one is ignored, a
// byte that does not belong ends the sequence and is itself dropped, ESC inside a string ends
// it unless a "\" follows. Whatever the guard drops, libvterm never sees a sequence begun and
// not finished, so what comes after is read alike by both.
#include "console/terminal/guard.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zavo {

namespace {

constexpr uint8_t kBel = 0x07, kShiftOut = 0x0E, kShiftIn = 0x0F, kCan = 0x18, kSub = 0x1A,
                  kEsc = 0x1B, kDel = 0x7F;
// Real sequences have one leader ("?") and one or two intermediates; libvterm keeps up to 15.
constexpr int kMaxLeaders = 4, kMaxIntermediates = 4;
// More digits than a bounded number needs are leading zeros, passed as the number.
constexpr size_t kMaxDigits = 5;

// Characters libvterm draws one cell wide (checked against the library), after which its
// repeat has something to repeat: zero-width and combining characters leave it looping for ever,
// and a wide character at the right margin has it write past the row.
struct PointRange {
  uint32_t first, last;
};
constexpr PointRange kOneCellWide[] = {
    {0x20, 0x7E},     {0xA0, 0x2FF},    {0x370, 0x482},   {0x48A, 0x52F},   {0x2010, 0x2027},
    {0x2030, 0x205E}, {0x20A0, 0x20C0}, {0x2100, 0x2319}, {0x2500, 0x25FC}, {0xFFFD, 0xFFFD},
};

bool oneCellWide(uint32_t point) {
  return std::any_of(std::begin(kOneCellWide), std::end(kOneCellWide),
                     [&](const PointRange& r) { return point >= r.first && point <= r.last; });
}

// The end of every sequence, passed or not: a repeat after it has nothing to repeat.
void toText(TerminalGuard& g) {
  g.stage = GuardStage::text;
  g.held.clear();
  g.stringEscape = false;
  g.repeatable = false;
}

void startEscape(TerminalGuard& g) {
  g.stage = GuardStage::escape;
  g.held.assign(1, char(kEsc));
  g.intermediates = 0;
  g.broken = false;
}

void startControl(TerminalGuard& g, bool dcs) {
  g.stage = GuardStage::control;
  g.dcs = dcs;
  g.held = dcs ? "\x1bP" : "\x1b[";
  g.arguments = 0;
  g.cut = false;
  g.digits.clear();
  g.value = 0;
  g.leaders = 0;
  g.intermediates = 0;
  g.broken = false;
}

void startString(TerminalGuard& g, GuardStage stage) {
  g.stage = stage;
  g.stringEscape = false;
}

// A DCS whose header cannot be passed still runs to its end, unseen.
void abandonControl(TerminalGuard& g) {
  if (g.dcs) {
    g.held.clear();
    startString(g, GuardStage::ignoredString);
  } else {
    toText(g);
  }
}

// ---- The character sets

void noteShift(TerminalGuard& g, uint8_t c) {
  if (c == kShiftOut) g.charsets.shifted = 1;
  if (c == kShiftIn) g.charsets.shifted = 0;
}

// The last shift in a run of text, found quickly when there is none.
void noteShifts(TerminalGuard& g, std::string_view run) {
  if (!std::memchr(run.data(), kShiftOut, run.size()) &&
      !std::memchr(run.data(), kShiftIn, run.size()))
    return;
  for (size_t at = run.size(); at-- > 0;) {
    if (run[at] == char(kShiftOut) || run[at] == char(kShiftIn)) {
      noteShift(g, uint8_t(run[at]));
      return;
    }
  }
}

void saveCharsets(TerminalGuard& g) {
  g.savedCharsets = g.charsets;
  g.cursorSaved = true;
  g.savedReset = false;
}

// The saved character sets made current, in what libvterm reads: each designation, then the
// shift. With nothing saved, libvterm restores a pen of black on black: the default one, as
// xterm restores. After a soft reset, libvterm restores what was saved before it, where xterm
// restores the home position in the default pen, out of origin mode.
void restoreCharsets(TerminalGuard& g, std::string& passed) {
  g.charsets = g.savedCharsets;
  static constexpr char kDesignators[] = "()*+";
  for (int set = 0; set < 4; ++set) {
    passed.push_back(char(kEsc));
    passed.push_back(kDesignators[set]);
    passed += g.charsets.designated[size_t(set)];
  }
  static constexpr const char* kShifts[] = {"\x0f", "\x0e", "\x1bn", "\x1bo"};
  passed += kShifts[g.charsets.shifted];
  if (g.savedReset) {
    if (g.origin) passed += "\x1b[?6l";
    g.origin = false;
    passed += "\x1b[H";
  }
  if (!g.cursorSaved || g.savedReset) passed += "\x1b[m";
}

// ---- Edits left to the owner, and the resets that lead to them

void noteCursorEdit(TerminalGuard& g, GuardEdit edit, int count, const std::string& passed) {
  const bool margins = g.leftRightMargins;
  g.cursorEdits.push_back({passed.size(), edit, count, g.origin, g.top, g.bottom,
                           margins ? g.left : 0, margins ? g.right : -1});
}

bool marginsSet(const TerminalGuard& g) {
  return g.top != 0 || g.bottom != -1 || (g.leftRightMargins && (g.left != 0 || g.right != -1));
}

void forgetMargins(TerminalGuard& g) {
  g.top = g.left = 0;
  g.bottom = g.right = -1;
}

// DECALN: the margins reset and the cursor home here; the fill, which needs the pen, by the
// owner.
void alignmentFill(TerminalGuard& g, std::string& passed) {
  passed += "\x1b[r";
  if (g.leftRightMargins) passed += "\x1b[s";
  passed += "\x1b[H";
  forgetMargins(g);
  noteCursorEdit(g, GuardEdit::alignmentFill, 0, passed);
}

// DECSTR: what does not move the cursor here, the rest (which homes it in libvterm) by the owner.
void softReset(TerminalGuard& g, std::string_view held, std::string& passed) {
  passed += held;
  passed += "\x1b(B\x1b)B\x1b*B\x1b+B\x0f\x1b[m\x1b[4l\x1b[?7h";
  if (g.leftRightMargins && g.left == 0 && g.right == -1) {
    passed += "\x1b[?69l";
    g.leftRightMargins = false;
  }
  if (g.origin || marginsSet(g)) noteCursorEdit(g, GuardEdit::softReset, 0, passed);
  g.charsets = g.savedCharsets = GuardCharsets{};
  g.cursorSaved = g.savedReset = true;
  g.origin = g.leftRightMargins = false;
  forgetMargins(g);
}

// ---- Concealed text

// Whether an SGR's parameters leave text concealed: 8 conceals, 28 and 0 (or none) reveal; the
// colours of 38, 48 and 58 given with semicolons are passed over, so that their numbers are not
// taken for attributes.
bool concealedAfter(bool concealed, std::string_view parameters) {
  // The pens of coloured output mostly: nothing to conceal, nothing concealed to reveal.
  if (!concealed && parameters.find('8') == std::string_view::npos) return false;
  int skip = 0;
  for (;;) {
    const size_t separator = parameters.find(';');
    const std::string_view parameter = parameters.substr(0, separator);
    long value = 0;
    for (char c : parameter) value = c >= '0' && c <= '9' ? value * 10 + (c - '0') : -1;
    if (skip > 0) {
      // After 38, 48 or 58: 5 and an index, or 2 and three components.
      if (skip == 4 && value == 5) skip = 2;
      --skip;
    } else if (parameter.find(':') == std::string_view::npos) {
      if (value == 0) concealed = false;
      if (value == 8) concealed = true;
      if (value == 28) concealed = false;
      if (value == 38 || value == 48 || value == 58) skip = 4;
    }
    if (separator == std::string_view::npos) return concealed;
    parameters.remove_prefix(separator + 1);
  }
}

bool printable(uint8_t c) {
  return c > 0x20 && c < kDel;
}

// ---- Text

// A character broken off by a control or an escape leaves libvterm nothing it can repeat.
void breakCharacter(TerminalGuard& g) {
  if (g.continuations > 0) g.repeatable = false;
  g.continuations = 0;
}

void passTextByte(TerminalGuard& g, uint8_t c, std::string& passed) {
  // The line drawing set's "_", which libvterm takes as itself, is made the blank it is there
  // by the terminal (terminal.cpp), which follows the sets through resets too.
  passed.push_back(char(c));
  if (c < 0x20 || c == kDel) {
    breakCharacter(g);
    noteShift(g, c);
    g.repeatable = false;  // only a printed character straight before is repeated
  } else if (c < 0x80) {
    g.continuations = 0;
    g.repeatable = true;
  } else if (c < 0xC0) {
    if (g.continuations == 0) {
      g.repeatable = false;
    } else {
      g.point = (g.point << 6) | (c & 0x3F);
      if (--g.continuations == 0) g.repeatable = oneCellWide(g.point);
    }
  } else {
    g.repeatable = false;
    if (c < 0xE0) {
      g.point = c & 0x1F, g.continuations = 1;
    } else if (c < 0xF0) {
      g.point = c & 0x0F, g.continuations = 2;
    } else if (c < 0xF8) {
      g.point = c & 0x07, g.continuations = 3;
    } else {
      g.continuations = 0;
    }
  }
}

void passText(TerminalGuard& g, std::string_view bytes, std::string& passed) {
  for (char c : bytes) passTextByte(g, uint8_t(c), passed);
}

// The continuation bytes libvterm reads after a lead byte (it takes the old five- and six-byte
// forms too); 0 for a byte that begins no character.
int continuationsOf(uint8_t lead) {
  if (lead < 0xC0 || lead >= 0xFE) return 0;
  return lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}

bool isC1Control(std::string_view character) {
  return character.size() == 2 && uint8_t(character[0]) == 0xC2 && uint8_t(character[1]) <= 0x9F;
}

constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

// A whole character of more than one byte; concealed, a space where it is one cell wide.
void passCharacter(TerminalGuard& g, std::string_view character, std::string& passed) {
  if (g.charsets.concealed) {
    uint32_t point = uint8_t(character[0]) & (0x7F >> character.size());
    for (size_t n = 1; n < character.size(); ++n) point = (point << 6) | (character[n] & 0x3F);
    if (oneCellWide(point)) {
      passTextByte(g, ' ', passed);
      return;
    }
  }
  passText(g, character, passed);
}

void textByte(TerminalGuard& g, uint8_t c, std::string& passed) {
  if (c == kEsc) {
    breakCharacter(g);
    startEscape(g);
    return;
  }
  if (c < 0x20 || c == kDel) {
    passTextByte(g, c, passed);  // a control acts at once; the character held waits
    return;
  }
  if (!g.character.empty()) {
    if (c >= 0x80 && c < 0xC0) {
      g.character.push_back(char(c));
      if (--g.needed > 0) return;
      if (!isC1Control(g.character)) passCharacter(g, g.character, passed);
      g.character.clear();
      return;
    }
    passCharacter(g, kReplacement, passed);  // broken off: libvterm would draw this for it
    g.character.clear();
  }
  if (const int needed = continuationsOf(c); needed > 0) {
    g.character.assign(1, char(c));
    g.needed = needed;
    return;
  }
  passTextByte(g, g.charsets.concealed && printable(c) ? ' ' : c, passed);
}

// ---- ESC and its intermediates

void resetFollowed(TerminalGuard& g) {
  g.charsets = g.savedCharsets = GuardCharsets{};
  g.origin = g.leftRightMargins = g.cursorSaved = g.savedReset = false;
  forgetMargins(g);
}

// An escape sequence whole (held), as libvterm gets it.
void passEscape(TerminalGuard& g, std::string& passed) {
  const std::string_view held = g.held;
  if (held == "\x1b#8") {
    alignmentFill(g, passed);
    return;
  }
  passed += held;
  if (held.size() >= 3 && std::string_view("()*+").find(held[1]) != std::string_view::npos) {
    g.charsets.designated[size_t(std::string_view("()*+").find(held[1]))] = held.substr(2);
    return;
  }
  if (held.size() != 2) return;
  switch (held[1]) {
    case '7':
      saveCharsets(g);
      break;
    case '8':
      restoreCharsets(g, passed);
      break;
    case 'n':
      g.charsets.shifted = 2;
      break;
    case 'o':
      g.charsets.shifted = 3;
      break;
    case 'c':
      // A full reset: nothing from before it stays, a character begun neither, a reversed
      // screen neither.
      g.character.clear();
      resetFollowed(g);
      passed += "\x1b[?5l";
      break;
    default:
      break;
  }
}

void escapeByte(TerminalGuard& g, uint8_t c, std::string& passed) {
  if (c >= 0x20 && c <= 0x2F) {
    if (++g.intermediates > kMaxIntermediates) g.broken = true;
    if (!g.broken) g.held.push_back(char(c));
    return;
  }
  if (c < 0x30 || c > 0x7E) {  // DEL is ignored; a byte of 0x80 or more ends it, unseen
    if (c != kDel) toText(g);
    return;
  }
  // libvterm begins a CSI, OSC or DCS whatever intermediates came before (and forgets them).
  switch (c) {
    case '[':
      startControl(g, false);
      return;
    case 'P':
      startControl(g, true);
      return;
    case ']':
      g.dcs = false;
      g.held = "\x1b]";
      startString(g, GuardStage::string);
      return;
    default:
      break;
  }
  // SOS, PM and APC; after an intermediate, libvterm takes them as plain escapes.
  if (g.intermediates == 0 && (c == 'X' || c == '^' || c == '_')) {
    g.held.clear();
    startString(g, GuardStage::ignoredString);
    return;
  }
  if (!g.broken) {
    g.held.push_back(char(c));
    passEscape(g, passed);
  }
  toText(g);
}

// ---- CSI parameters and DCS headers

// The parameter read so far joins what is held: its own digits when they are few and within the
// bound, else the number (the bound when it is over).
void endArgument(TerminalGuard& g) {
  if (!g.cut) {
    if (g.value > kGuardMaxArgument)
      g.held += std::to_string(kGuardMaxArgument);
    else if (g.digits.size() <= kMaxDigits)
      g.held += g.digits;
    else
      g.held += std::to_string(g.value);
  }
  g.digits.clear();
  g.value = 0;
}

void parameterByte(TerminalGuard& g, uint8_t c) {
  if (g.cut) return;
  if (c >= '0' && c <= '9') {
    g.value = std::min(g.value * 10 + (c - '0'), kGuardMaxArgument + 1);
    if (g.digits.size() <= kMaxDigits) g.digits.push_back(char(c));
    return;
  }
  // ":" or ";": libvterm counts sub-parameters and parameters alike.
  endArgument(g);
  if (g.arguments + 1 >= kGuardMaxArguments) {
    g.cut = true;
    return;
  }
  ++g.arguments;
  g.held.push_back(char(c));
}

// ---- The CSI sequences the guard mends

// The n-th parameter of a list (from 0), -1 when it is missing or empty.
long parameter(std::string_view parameters, int n) {
  for (; n > 0; --n) {
    const size_t separator = parameters.find(';');
    if (separator == std::string_view::npos) return -1;
    parameters.remove_prefix(separator + 1);
  }
  parameters = parameters.substr(0, parameters.find(';'));
  if (parameters.empty()) return -1;
  long value = 0;
  for (char digit : parameters) value = value * 10 + (digit - '0');
  return value;
}

// A pair of margins (a scroll region, or the left and right margins): the first, from 0, when
// it lies above the last (a missing or zero last is the terminal's end, which bounds it);
// -1 otherwise.
int marginsFirst(std::string_view parameters, int size) {
  long first = parameter(parameters, 0), last = parameter(parameters, 1);
  if (first <= 0) first = 1;
  if (last <= 0) last = size > 0 ? size : kGuardMaxArgument;
  if (size > 0) last = std::min<long>(last, size);
  return first < last ? int(first - 1) : -1;
}

// The last of a pair of margins that marginsFirst takes, from 0; -1 for the terminal's end.
int marginsLast(std::string_view parameters, int size) {
  const long last = parameter(parameters, 1);
  return last <= 0 || (size > 0 && last >= size) ? -1 : int(last - 1);
}

// One DEC private mode set or reset, as libvterm gets it.
void passPrivateMode(TerminalGuard& g, std::string_view mode, char final, std::string& passed) {
  const bool set = final == 'h';
  const long number = mode.find(':') == std::string_view::npos ? parameter(mode, 0) : -1;
  if (number == 3) {
    // DECCOLM on a terminal whose width is fixed: the margins reset (which homes the cursor),
    // the screen cleared.
    passed += "\x1b[r";
    if (g.leftRightMargins) passed += "\x1b[s";
    passed += "\x1b[H\x1b[2J";
    g.top = g.left = 0;
    g.bottom = g.right = -1;
    return;
  }
  if ((number == 1048 || number == 1049) && set) saveCharsets(g);
  passed += "\x1b[?";
  passed += mode;
  passed.push_back(final);
  if (number == 6) g.origin = set;
  if (number == 69) g.leftRightMargins = set;
  if ((number == 1048 || number == 1049) && !set) restoreCharsets(g, passed);
}

void passPrivateModes(TerminalGuard& g, std::string_view modes, char final, std::string& passed) {
  for (;;) {
    const size_t separator = modes.find(';');
    passPrivateMode(g, modes.substr(0, separator), final, passed);
    if (separator == std::string_view::npos) return;
    modes.remove_prefix(separator + 1);
  }
}

// SL (CSI n SP @) and SR (CSI n SP A), noted for the owner with the margins they act within;
// libvterm is given nothing of them.
bool columnScroll(TerminalGuard& g, std::string_view parameters, std::string& passed) {
  const std::string_view held = g.held;
  if (g.leaders != 0 || g.intermediates != 1 || held[held.size() - 2] != ' ' ||
      (held.back() != '@' && held.back() != 'A'))
    return false;
  parameters.remove_suffix(1);
  if (parameters.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const long count = parameter(parameters, 0);
  noteCursorEdit(g, held.back() == '@' ? GuardEdit::scrollLeft : GuardEdit::scrollRight,
                 count <= 0 ? 1 : int(count), passed);
  return true;
}

// A whole CSI sequence (held) that has passed the guard's checks, as libvterm gets it.
void passControl(TerminalGuard& g, std::string& passed) {
  const std::string_view held = g.held;
  const char final = held.back();
  const std::string_view parameters =
      held.substr(2 + size_t(g.leaders), held.size() - 3 - size_t(g.leaders));
  const bool numbers = g.intermediates == 0 && parameters.find(':') == std::string_view::npos;
  if (numbers && g.leaders == 1 && held[2] == '?' && (final == 'h' || final == 'l')) {
    passPrivateModes(g, parameters, final, passed);
    return;
  }
  if (numbers && (g.leaders == 0 || (g.leaders == 1 && held[2] == '?')) && final == 'n' &&
      parameter(parameters, 0) == 6) {
    const bool relative = g.origin;
    g.reportOffsets.push_back({relative ? g.top : 0, relative && g.leftRightMargins ? g.left : 0});
  }
  if (columnScroll(g, parameters, passed)) return;
  if (g.leaders == 0 && g.intermediates == 1 && held.ends_with("!p")) {
    softReset(g, held, passed);
    return;
  }
  // A repeat, whatever its parameters, only straight after a character libvterm can repeat.
  if (final == 'b' && g.leaders == 0 && g.intermediates == 0 && !g.repeatable) return;
  if (final == 'm' && g.leaders == 0 && g.intermediates == 0)
    g.charsets.concealed = concealedAfter(g.charsets.concealed, parameters);
  if (!numbers || g.leaders != 0) {
    passed += held;
    return;
  }
  switch (final) {
    case 'r': {
      const int top = marginsFirst(parameters, g.rows);
      if (top < 0) return;
      g.top = top;
      g.bottom = marginsLast(parameters, g.rows);
      break;
    }
    case 's':
      if (g.leftRightMargins) {
        const int left = marginsFirst(parameters, g.columns);
        if (left < 0) return;
        g.left = left;
        g.right = marginsLast(parameters, g.columns);
        break;
      }
      // Without left and right margins a save of the cursor, as ESC 7, which libvterm does.
      passed += {char(kEsc), '7'};
      saveCharsets(g);
      return;
    case 'u':
      passed += {char(kEsc), '8'};
      restoreCharsets(g, passed);
      return;
    case 'L':
    case 'M':
      passed += held;
      noteCursorEdit(g, GuardEdit::toTheLeftMargin, 0, passed);
      return;
    default:
      break;
  }
  passed += held;
}

void finishControl(TerminalGuard& g, uint8_t c, std::string& passed) {
  if (g.intermediates == 0) endArgument(g);
  if (g.broken) {
    abandonControl(g);
    return;
  }
  g.held.push_back(char(c));
  if (g.dcs) {
    startString(g, GuardStage::string);
    return;
  }
  passControl(g, passed);
  toText(g);
}

void controlByte(TerminalGuard& g, uint8_t c, std::string& passed) {
  const bool nothingYet = g.digits.empty() && g.arguments == 0 && !g.cut && g.intermediates == 0;
  if (c == kDel) return;
  if (c >= 0x3C && c <= 0x3F && nothingYet) {
    if (++g.leaders > kMaxLeaders) g.broken = true;
    if (!g.broken) g.held.push_back(char(c));
  } else if ((c >= '0' && c <= '9') || c == ':' || c == ';') {
    if (g.intermediates > 0) {
      abandonControl(g);
      return;
    }
    parameterByte(g, c);
  } else if (c >= 0x20 && c <= 0x2F) {
    if (g.intermediates == 0) endArgument(g);
    if (++g.intermediates > kMaxIntermediates) g.broken = true;
    if (!g.broken) g.held.push_back(char(c));
  } else if (c >= 0x40 && c <= 0x7E) {
    finishControl(g, c, passed);
  } else {
    abandonControl(g);
  }
}

// ---- OSC and DCS bodies, and the strings that are dropped

void guardByte(TerminalGuard& g, uint8_t c, std::string& passed);

// libvterm answers a status request (DECRQSS) it does not know through a format that reads a
// number as a string: only the ones it answers pass.
bool answeredStatusRequest(std::string_view body) {
  if (!body.starts_with("$q")) return true;
  body.remove_prefix(2);
  return body == "m" || body == "r" || body == "s" || body == " q" || body == "\"q";
}

void endString(TerminalGuard& g, std::string_view end, std::string& passed) {
  if (g.stage == GuardStage::string &&
      (!g.dcs || answeredStatusRequest(std::string_view(g.held).substr(2)))) {
    passed += g.held;
    passed += end;
  }
  toText(g);
}

void stringByte(TerminalGuard& g, uint8_t c, std::string& passed) {
  if (g.stringEscape) {
    g.stringEscape = false;
    if (c == '\\') {
      endString(g, "\x1b\\", passed);
      return;
    }
    // Any other escape ends the string unfinished, and begins.
    startEscape(g);
    guardByte(g, c, passed);
    return;
  }
  if (c == kBel) {
    endString(g, "\x07", passed);
  } else if (c < 0x20) {
    if (g.stage == GuardStage::string) passed.push_back(char(c));
  } else if (g.stage == GuardStage::string && g.held.size() < kGuardMaxString) {
    g.held.push_back(char(c));
  }
}

void guardByte(TerminalGuard& g, uint8_t c, std::string& passed) {
  if (g.stage == GuardStage::text) {
    textByte(g, c, passed);
    return;
  }
  const bool inString = g.stage == GuardStage::string || g.stage == GuardStage::ignoredString;
  if (c == kCan || c == kSub) {
    toText(g);
  } else if (c == kEsc) {
    if (inString && !g.stringEscape)
      g.stringEscape = true;
    else if (inString)
      stringByte(g, c, passed);
    else
      startEscape(g);
  } else if (inString) {
    stringByte(g, c, passed);
  } else if (c < 0x20) {
    passed.push_back(char(c));  // acts at once, ahead of the sequence it is in
    noteShift(g, c);
  } else if (g.stage == GuardStage::escape) {
    escapeByte(g, c, passed);
  } else {
    controlByte(g, c, passed);
  }
}

// How many bytes from `at` on are ASCII other than ESC: text that passes as it is.
size_t asciiRun(std::string_view bytes, size_t at) {
  size_t end = at;
  while (end < bytes.size()) {
    const uint8_t c = uint8_t(bytes[end]);
    if (c >= 0x80 || c == kEsc) break;
    ++end;
  }
  return end - at;
}

// The length of a plain CSI at `at` (ESC [, a leader or none, parameters it keeps as they are,
// a final byte that is none of those the guard mends), whole in `bytes`; 0 for any other. Such a
// sequence passes as it is.
size_t plainControl(std::string_view bytes, size_t at) {
  size_t i = at + 2;
  if (i > bytes.size() || bytes[at + 1] != '[') return 0;
  int leaders = 0;
  while (i < bytes.size() && bytes[i] >= 0x3C && bytes[i] <= 0x3F) {
    if (++leaders > kMaxLeaders) return 0;
    ++i;
  }
  int separators = 0;
  size_t digits = 0;
  long value = 0;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (++digits > kMaxDigits || value > kGuardMaxArgument) return 0;
    } else if (c == ';' || c == ':') {
      if (++separators >= kGuardMaxArguments) return 0;
      digits = 0;
      value = 0;
    } else if (c >= 0x40 && c <= 0x7E) {
      return std::string_view("bhlnrsuLM").find(c) == std::string_view::npos ? i + 1 - at : 0;
    } else {
      return 0;
    }
  }
  return 0;
}

}  // namespace

void guardTerminalOutput(TerminalGuard& guard, std::string_view bytes, std::string& passed) {
  passed.reserve(passed.size() + bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const bool text = guard.stage == GuardStage::text;
    if (text && bytes[i] == char(kEsc)) {
      if (const size_t length = plainControl(bytes, i); length > 0) {
        breakCharacter(guard);
        guard.repeatable = false;
        if (bytes[i + length - 1] == 'm' && (bytes[i + 2] < 0x3C || bytes[i + 2] > 0x3F))
          guard.charsets.concealed =
              concealedAfter(guard.charsets.concealed, bytes.substr(i + 2, length - 3));
        passed.append(bytes.data() + i, length);
        i += length;
        continue;
      }
    }
    // A character held goes byte by byte until the text after it ends it.
    const size_t run = text && guard.character.empty() ? asciiRun(bytes, i) : 0;
    if (run < 2) {
      guardByte(guard, static_cast<uint8_t>(bytes[i++]), passed);
      continue;
    }
    // A run of ASCII in the text stage, at once: its first byte ends any character being read,
    // and after it only a printable byte changes anything (libvterm can repeat it).
    textByte(guard, static_cast<uint8_t>(bytes[i]), passed);
    if (guard.charsets.concealed) {
      for (size_t n = i + 1; n < i + run; ++n)
        passed.push_back(printable(uint8_t(bytes[n])) ? ' ' : bytes[n]);
    } else {
      passed.append(bytes.data() + i + 1, run - 1);
    }
    const char last = bytes[i + run - 1];
    guard.repeatable = uint8_t(last) >= 0x20 && last != char(kDel);
    noteShifts(guard, bytes.substr(i, run));
    i += run;
  }
}

}  // namespace zavo

namespace zavo {

namespace {

// libvterm's answer to a position report: ESC [, "?" for the DEC form, row ; column, R.
bool positionReport(std::string_view answer, bool& dec, long& row, long& column) {
  if (!answer.starts_with("\x1b[") || !answer.ends_with('R')) return false;
  answer.remove_prefix(2);
  answer.remove_suffix(1);
  dec = answer.starts_with('?');
  if (dec) answer.remove_prefix(1);
  const size_t separator = answer.find(';');
  if (separator == std::string_view::npos || separator == 0 || separator + 1 == answer.size() ||
      answer.find_first_not_of("0123456789;") != std::string_view::npos ||
      answer.find(';', separator + 1) != std::string_view::npos || answer.size() > 12)
    return false;
  row = parameter(answer, 0);
  column = parameter(answer, 1);
  return true;
}

}  // namespace

bool mendTerminalAnswer(TerminalGuard& guard, std::string_view answer, std::string& mended) {
  bool dec = false;
  long row = 0, column = 0;
  if (guard.reportOffsets.empty() || !positionReport(answer, dec, row, column)) return false;
  const std::array<int, 2> offset = guard.reportOffsets.front();
  guard.reportOffsets.pop_front();
  if (offset[0] == 0 && offset[1] == 0) return false;
  mended = std::string(dec ? "\x1b[?" : "\x1b[") + std::to_string(std::max(1L, row - offset[0])) +
           ";" + std::to_string(std::max(1L, column - offset[1])) + "R";
  return true;
}

}  // namespace zavo

namespace zavo {

namespace {

// Origin mode and the margins reset (each of which homes libvterm's cursor), the cursor put back.
std::string softResetBytes(const GuardCursorEdit& reset, int row, int column) {
  std::string out = reset.origin ? "\x1b[?6l" : "";
  if (reset.top != 0 || reset.bottom != -1) out += "\x1b[r";
  if (reset.left != 0 || reset.right != -1) out += "\x1b[s\x1b[?69l";
  return out + "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

std::string cursorEditBytes(const GuardCursorEdit& scroll, int row, int column,
                            std::string_view pen) {
  if (scroll.edit == GuardEdit::alignmentFill) return "\x1b[0m\x1b#8" + std::string(pen);
  if (scroll.edit == GuardEdit::softReset) return softResetBytes(scroll, row, column);
  const auto outside = [](int at, int first, int last) {
    return at < first || (last >= 0 && at > last);
  };
  if (outside(row, scroll.top, scroll.bottom) || outside(column, scroll.left, scroll.right))
    return {};
  if (scroll.edit == GuardEdit::toTheLeftMargin) return "\r";
  // In origin mode a position counts from the margins' corner.
  const int rowFrom = scroll.origin ? scroll.top : 0, columnFrom = scroll.origin ? scroll.left : 0;
  const auto at = [&](int r, int c) {
    return "\x1b[" + std::to_string(r - rowFrom + 1) + ";" + std::to_string(c - columnFrom + 1) +
           "H";
  };
  // DECDC and DECIC act on the columns from the cursor's to the right margin, on the rows of the
  // scroll region, while the cursor is inside it.
  return at(row, scroll.left) + "\x1b[" + std::to_string(scroll.count) +
         (scroll.edit == GuardEdit::scrollLeft ? "'~" : "'}") + at(row, column);
}

}  // namespace zavo
