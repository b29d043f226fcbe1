// The guard between host programs and libvterm: the sequences that crashed or hung the
// terminal, through the real terminal, and the guard alone, byte for byte.
#include "console/terminal/guard.h"

#include <string>

#include "console/display/text.h"
#include "console/input/mouse.h"
#include "console/terminal/terminal.h"
#include "tests/console/terminal/terminal_screen.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

// Checks how terminal output is rewritten before libvterm sees it, first on the guard alone and
// then through a real terminal. The guard tests compare the bytes appended to a string with an
// expected string, using one table of cases both whole and cut into pieces. What depends on the
// cursor's position is recorded in cursorEdits, and cursorEditBytes turns such a record into bytes
// once a row and a column are known. The terminal tests send output to an open terminal and read
// back cells, pixels or answers, then close it before the next case. State is carried from one
// call to the next, so bytes must be fed in order and each table case needs a fresh guard or
// terminal.
std::string repeated(const std::string& piece, int times) {
  std::string all;
  for (int n = 0; n < times; ++n) all += piece;
  return all;
}

// Runs one whole input through a new guard in a single call. Only the passed bytes are returned:
// the cursorEdits are lost with the local guard, so edits left to the owner have to be tested with
// a guard the test holds itself.
std::string guarded(std::string_view bytes) {
  TerminalGuard guard;
  std::string passed;
  guardTerminalOutput(guard, bytes, passed);
  return passed;
}

// One row of the table: the bytes a program prints and the exact bytes that must come out. An
// `out` shorter than `in` can mean that a sequence was dropped, or that it became a cursor edit,
// which this table does not show.
struct GuardCase {
  const char* what;
  std::string in, out;
};

// Designates ASCII for G0, G1, G2 and G3 in turn, then shifts G0 in. The comparison is byte for
// byte, so the order here has to be the order in which the guard writes them.
const std::string kDefaultSets = "\x1b(B\x1b)B\x1b*B\x1b+B\x0f";
// What follows a passed soft reset in the output: the default sets, the default pen, insert mode
// off and autowrap on. It is built from kDefaultSets, which must therefore stay defined above it,
// as both are initialised in order at start-up.
const std::string kSoftReset = kDefaultSets + "\x1b[m\x1b[4l\x1b[?7h";
// Exactly sixteen parameters with no separator at the end: fifteen times "1;" and a last "1".
// Cases can thus add ";1" to make a seventeenth, or a final byte to stop at sixteen.
const std::string kSixteenOnes = repeated("1;", 15) + "1";

// Both table tests read these rows, so a new row is checked whole, at every split and byte by
// byte. Literals are broken after an escape wherever the next character is a hex digit: written
// together, ESC and "c" would be read as one longer hex escape. Rows that need the screen's size
// do not belong here, since the guards in those tests are never given rows or columns.
const GuardCase kGuardCases[] = {
    {"text", "plain text\r\n\t\x07", "plain text\r\n\t\x07"},
    {"colours", "\x1b[0;1;31mX\x1b[m", "\x1b[0;1;31mX\x1b[m"},
    {"private mode", "\x1b[?1049h\x1b[?25l", "\x1b[?1049h\x1b[?25l"},
    {"sub-parameters", "\x1b[38:2::255:0:0mX", "\x1b[38:2::255:0:0mX"},
    {"intermediates", "\x1b[2 q\x1b(0\x1b#3", "\x1b[2 q\x1b(0\x1b#3"},
    {"leading zeros", "\x1b[01;0031m", "\x1b[01;0031m"},
    {"sixteen parameters", "\x1b[" + kSixteenOnes + "m", "\x1b[" + kSixteenOnes + "m"},
    {"seventeen parameters", "\x1b[" + kSixteenOnes + ";1mX", "\x1b[" + kSixteenOnes + "mX"},
    {"many empty parameters", "\x1b[" + repeated(";", 40) + "H", "\x1b[" + repeated(";", 15) + "H"},
    {"many sub-parameters", "\x1b[38:2::255:" + repeated("1:", 14) + "1m",
     "\x1b[38:2::255:" + repeated("1:", 11) + "1m"},
    {"a huge number", "\x1b[99999999999999999999;4294967295H", "\x1b[65535;65535H"},
    {"many leading zeros", "\x1b[0000000000007m", "\x1b[7m"},
    {"numbers at the bound", "\x1b[65535;065535;65536;00001H", "\x1b[65535;65535;65535;00001H"},
    {"repeat before any character", "\x1b[5b", ""},
    {"repeat after a character", "a\x1b[5b", "a\x1b[5b"},
    {"repeat after a line drawing character", "\xe2\x94\x80\x1b[9b", "\xe2\x94\x80\x1b[9b"},
    {"repeat after a wide character", "\xe4\xb8\x80\x1b[b", "\xe4\xb8\x80"},
    {"repeat after a combining character alone", "\xcc\x81\x1b[b", "\xcc\x81"},
    {"repeat after a zero-width space", "a\r\n\xe2\x80\x8b\x1b[b", "a\r\n\xe2\x80\x8b"},
    {"repeat after a character held", "a\xe2\x94\x1b[b", "a\x1b[b"},
    {"repeat after controls", "ab\r\n\t\x1b[3b", "ab\r\n\t"},
    {"repeat after a repeat", "a\x1b[2b\x1b[2b", "a\x1b[2b"},
    {"repeat after a sequence", "a\x1b[1m\x1b[2bc\x1b]0;t\x07\x1b[b", "a\x1b[1mc\x1b]0;t\x07"},
    {"repeat after DEL", "a\x7f\x1b[2b", "a\x7f"},
    {"repeat with sub-parameters", "\x1b[:b\r\n\x1b[2:1bc\x1b[:3b", "\r\nc\x1b[:3b"},
    {"repeat after a wide character and controls", "\xe4\xb8\x80\r\n\x1b[b", "\xe4\xb8\x80\r\n"},
    {"repeat after a character held and controls", "\xe2\x94\r\n\x7f\x1b[b", "\r\n\x7f"},
    {"repeat after a broken character and text", "\xe2\x94\r\nab\x1b[b",
     "\r\n\xef\xbf\xbd"
     "ab\x1b[b"},
    {"title ended by BEL", "\x1b]0;title\x07", "\x1b]0;title\x07"},
    {"title ended by ST", "\x1b]2;title\x1b\\", "\x1b]2;title\x1b\\"},
    {"a long OSC", "\x1b]0;" + std::string(kGuardMaxString + 50, 'a') + "\x07" + "after",
     "\x1b]0;" + std::string(kGuardMaxString - 4, 'a') + "\x07" + "after"},
    {"status requests libvterm answers", "\x1bP$qm\x1b\\\x1bP$q q\x07\x1bP$q\"q\x1b\\",
     "\x1bP$qm\x1b\\\x1bP$q q\x07\x1bP$q\"q\x1b\\"},
    {"a status request libvterm does not know", "\x1bP$qx\x1b\\\x1bP$qP$qm\x1b\\X", "X"},
    {"a DCS of many parameters", "\x1bP" + repeated("2;", 30) + "|x\x1b\\",
     "\x1bP" + repeated("2;", 15) + "2|x\x1b\\"},
    {"APC after a DCS", "\x1bP$qm\x1b\\\x1b_x\x1b\\", "\x1bP$qm\x1b\\"},
    {"APC, PM and SOS", "\x1b_app\x1b\\\x1b^pm\x07\x1bXsos\x1b\\after", "after"},
    {"controls inside a CSI", "\x1b[1\r\n2m", "\r\n\x1b[12m"},
    {"controls inside an OSC", "\x1b]0;a\nb\x07", "\n\x1b]0;ab\x07"},
    {"CAN ends a CSI", "\x1b[1\x18mX", "mX"},
    {"SUB ends an OSC",
     "\x1b]0;t\x1a"
     "X",
     "X"},
    {"ESC ends an OSC",
     "\x1b]0;t\x1b"
     "cX",
     "\x1b"
     "c\x1b[?5lX"},
    {"ESC ends a CSI", "\x1b[12\x1b[3mX", "\x1b[3mX"},
    {"a byte no CSI has", "\x1b[1?2mX", "2mX"},
    {"UTF-8 inside a CSI", "\x1b[\xc3\xa9m", "\xa9m"},
    {"8-bit CSI is text in UTF-8",
     "a\x9b"
     "31m",
     "a\x9b"
     "31m"},
    {"intermediates before a CSI", "\x1b$[b\x1b#]0;t\x07\x1b _x", "\x1b]0;t\x07\x1b _x"},
    {"too many intermediates", "\x1b[1!!!!!!!pX\x1b!!!!!!!pY", "XY"},
    {"a C1 control as a character", "\x1b[4h\xc2\x80S\xc2\x9f", "\x1b[4hS"},
    {"a C1 control split by a sequence", "\x1b[4h\xc2\x1b[m\x80S", "\x1b[4h\x1b[mS"},
    {"a C1 control split by controls and a string", "\xc2\r\x1b]0;t\x07\x7f\x85X",
     "\r\x1b]0;t\x07\x7fX"},
    {"a C1 control split by a broken CSI", "\xc2\x1b[\xc2\x80X", "X"},
    {"the lead of other characters", "\xc2\xa0\xc2\xbf!\xc2\rB",
     "\xc2\xa0\xc2\xbf!\r\xef\xbf\xbd"
     "B"},
    {"a lead after a lead", "\xc2\xc2\x80\xc2\xc2\xa9", "\xef\xbf\xbd\xef\xbf\xbd\xc2\xa9"},
    {"characters broken off", "\xe2\x94!\xf0\x9f\x98\xc3\xa9\xfe",
     "\xef\xbf\xbd!\xef\xbf\xbd\xc3\xa9\xfe"},
    {"a character held across sequences", "\xe2\x1b[m\x94\x1b]0;t\x07\x80",
     "\x1b[m\x1b]0;t\x07\xe2\x94\x80"},
    {"a full reset drops a character held",
     "\xc2\x1b"
     "cZ\xe2\x94\x1b(B\x80",
     "\x1b"
     "c\x1b[?5lZ\x1b(B\xe2\x94\x80"},
    {"several private modes, one a sequence", "\x1b[?1006;1000h\x1b[?6;5;25l",
     "\x1b[?1006h\x1b[?1000h\x1b[?6l\x1b[?5l\x1b[?25l"},
    {"private modes with sub-parameters pass whole", "\x1b[?1:2;5h", "\x1b[?1:2;5h"},
    {"DECCOLM", "\x1b[?3h\x1b[?3l", "\x1b[r\x1b[H\x1b[2J\x1b[r\x1b[H\x1b[2J"},
    {"DECCOLM resets left and right margins too", "\x1b[?69;3h",
     "\x1b[?69h\x1b[r\x1b[s\x1b[H\x1b[2J"},
    {"scroll regions not upside down", "\x1b[2;4r\x1b[r\x1b[;9r\x1b[5r",
     "\x1b[2;4r\x1b[r\x1b[;9r\x1b[5r"},
    {"scroll regions upside down", "\x1b[0;1r\x1b[5;5r\x1b[3;2rX", "X"},
    {"left and right margins upside down", "\x1b[?69h\x1b[9;3s\x1b[2;8s", "\x1b[?69h\x1b[2;8s"},
    {"the character sets restored with the cursor",
     "\x1b(0\x1b)A\x0e\x1b"
     "7\x1b(B\x0f\x1b"
     "8",
     "\x1b(0\x1b)A\x0e\x1b"
     "7\x1b(B\x0f\x1b"
     "8\x1b(0\x1b)A\x1b*B\x1b+B\x0e"},
    // libvterm does neither CSI s nor CSI u: they pass as the saves of the cursor they are.
    {"the character sets with CSI s and u, and mode 1049", "\x1b(0\x1b[s\x1b(B\x1b[u",
     "\x1b(0\x1b"
     "7\x1b(B\x1b"
     "8\x1b(0\x1b)B\x1b*B\x1b+B\x0f"},
    {"the character sets with mode 1049", "\x1b*%5\x1bn\x1b[?1049h\x1b(0\x0f\x1b[?1049l",
     "\x1b*%5\x1bn\x1b[?1049h\x1b(0\x0f\x1b[?1049l\x1b(B\x1b)B\x1b*%5\x1b+B\x1bn"},
    {"a restore with nothing saved, and after a full reset",
     "\x1b(0\x1b"
     "8\x1b(0\x1b"
     "7\x1b"
     "c\x1b"
     "8",
     "\x1b(0\x1b"
     "8\x1b(B\x1b)B\x1b*B\x1b+B\x0f\x1b[m\x1b(0\x1b"
     "7\x1b"
     "c\x1b[?5l\x1b"
     "8\x1b(B\x1b)B\x1b*B\x1b+B\x0f\x1b[m"},
    {"the fill with E's: the margins reset here, the fill left to the owner",
     "\x1b[2;5r\x1b#8\x1b[?69h\x1b#8", "\x1b[2;5r\x1b[r\x1b[H\x1b[?69h\x1b[r\x1b[s\x1b[H"},
    {"a soft reset: the sets, the pen, insert mode, autowrap, mode 69",
     "\x1b(0\x1b[?69h\x1b[!p\x1b[?69h\x1b[1;5s",
     "\x1b(0\x1b[?69h\x1b[!p" + kSoftReset + "\x1b[?69l\x1b[?69h\x1b[1;5s"},
    {"the cursor saved before a soft reset is not restored",
     "\x1b(0\x1b"
     "7\x1b[!p\x1b[?6h\x1b"
     "8\x1b[s\x1b(0\x1b[u",
     "\x1b(0\x1b"
     "7\x1b[!p" +
         kSoftReset + "\x1b[?6h\x1b" + "8" + kDefaultSets + "\x1b[?6l\x1b[H\x1b[m\x1b" +
         "7\x1b(0\x1b" + "8" + kDefaultSets},
    {"C1 controls of three bytes stay text", "\xe0\x82\x80\xc3\x80", "\xe0\x82\x80\xc3\x80"},
    // Concealed text: blanks in the pen, each character one cell wide a space; controls act.
    {"concealed text passes as blanks",
     "a\x1b[1;8mbc\r\n\x1b[28md\x1b[8;31me\x1b[0mf\x1b[8mg\x1b[mh",
     "a\x1b[1;8m  \r\n\x1b[28md\x1b[8;31m \x1b[0mf\x1b[8m \x1b[mh"},
    {"concealed characters of several bytes", "\x1b[8m\xc3\xa9\xe2\x94\x80\xe4\xb8\xad\xc3",
     "\x1b[8m  \xe4\xb8\xad"},
    {"a colour's numbers are no attributes",
     "\x1b[38;5;8mx\x1b[48;2;8;8;8my\x1b[58:5:8mz\x1b[38;5;28;8mw",
     "\x1b[38;5;8mx\x1b[48;2;8;8;8my\x1b[58:5:8mz\x1b[38;5;28;8m "},
    {"concealing saved with the cursor, and ended by a full reset",
     "\x1b[8m\x1b"
     "7\x1b[mA\x1b"
     "8B\x1b"
     "cC",
     "\x1b[8m\x1b"
     "7\x1b[mA\x1b"
     "8\x1b(B\x1b)B\x1b*B\x1b+B\x0f \x1b"
     "c\x1b[?5lC"},
};

// The limits can be counted from the rows. Forty semicolons leave fifteen, which is sixteen empty
// parameters. Sub-parameters count too: 38, 2, an empty one and 255 make four, and eleven "1:"
// with the final "1" make twelve more, sixteen in all. In the long OSC, the introducer and "0;"
// take four bytes, so kGuardMaxString - 4 letters remain before the BEL, and the text after it
// still passes.
TEST(TerminalGuard, PassesGoodSequencesAndMendsTheRest) {
  for (const GuardCase& c : kGuardCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(guarded(c.in), c.out);
  }
}

// A read may end at any byte of a sequence: split at every point, and byte by byte, the same
// bytes pass.
TEST(TerminalGuard, KeepsASequenceSplitAcrossCalls) {
  for (const GuardCase& c : kGuardCases) {
    SCOPED_TRACE(c.what);
    // Both ends are included, so one of the two calls gets an empty view at each end; an empty
    // read must neither change the state nor emit anything.
    for (size_t at = 0; at <= c.in.size(); ++at) {
      TerminalGuard guard;
      std::string passed;
      guardTerminalOutput(guard, std::string_view(c.in).substr(0, at), passed);
      // The output is appended to the same string, so only the total has to match. With the cut
      // between 0xC2 and 0x80, the first call must hold the lead byte back: once passed on, it
      // could not be dropped when the second byte shows it to be a C1 control.
      guardTerminalOutput(guard, std::string_view(c.in).substr(at), passed);
      ASSERT_EQ(passed, c.out) << "split at " << at;
    }
    TerminalGuard guard;
    std::string passed;
    // The view points at the loop's own variable and is good for this one call only, so whatever
    // the guard holds between calls has to be its own copy.
    for (char byte : c.in) guardTerminalOutput(guard, std::string_view(&byte, 1), passed);
    EXPECT_EQ(passed, c.out) << "byte by byte";
  }
}

// SL and SR, and the cursor's move after IL and DL, are left to the guard's owner, with the
// margins they were given in; the owner turns them into libvterm's deletion or insertion of
// columns, or a carriage return, where the cursor is.
TEST(TerminalGuard, LeavesEditsAtTheCursorToItsOwner) {
  TerminalGuard guard;
  guard.columns = 80;
  std::string passed;
  // The two scrolls are taken out of the stream and recorded as edits. The last sequence has a
  // sub-parameter, so it is not read as a scroll: it passes unchanged and adds no third edit.
  guardTerminalOutput(guard, "ab\x1b[3 @cd\x1b[?69h\x1b[5;9s\x1b[?6h\x1b[ Ae\x1b[2:1 @", passed);
  EXPECT_EQ(passed, "abcd\x1b[?69h\x1b[5;9s\x1b[?6he\x1b[2:1 @");
  ASSERT_EQ(guard.cursorEdits.size(), 2u);
  const GuardCursorEdit first = guard.cursorEdits[0], second = guard.cursorEdits[1];
  // An offset into the passed bytes: the edit belongs after "ab" and before "cd". The owner has to
  // feed the terminal up to here, read the cursor, and apply the edit before sending the rest.
  EXPECT_EQ(first.at, 2u);
  EXPECT_EQ(first.edit, GuardEdit::scrollLeft);
  EXPECT_EQ(first.count, 3);
  // The row and column given are counted from zero, the sequences from one: (4, 6) is row 5,
  // column 7. The cursor goes to the first column, three columns are deleted there, and the cursor
  // is put back. The margins set later in the same input must not affect this edit.
  EXPECT_EQ(cursorEditBytes(first, 4, 6), "\x1b[5;1H\x1b[3'~\x1b[5;7H");
  EXPECT_EQ(second.at, passed.find('e'));
  EXPECT_EQ(second.edit, GuardEdit::scrollRight);
  // No count was given in the sequence, which means one.
  EXPECT_EQ(second.count, 1);
  EXPECT_TRUE(second.origin);
  // In origin mode positions count from the margins. The left margin is column 5 and the cursor is
  // in column 7, so the way back is 7 - 5 + 1 = 3, and column 1 is the left margin itself. No
  // scroll region is set, so the row stays 5.
  EXPECT_EQ(cursorEditBytes(second, 4, 6), "\x1b[5;1H\x1b[1'}\x1b[5;3H");
  // The margins 5 to 9 are columns 4 to 8 counted from zero, so 3 and 9 are the nearest columns
  // outside on either side.
  EXPECT_EQ(cursorEditBytes(second, 4, 3), "") << "left of the margins";
  EXPECT_EQ(cursorEditBytes(second, 4, 9), "") << "right of them";

  // A line inserted or deleted inside a scroll region: a carriage return, inside it only.
  passed.clear();
  // The guard is the same one, so mode 69, its margins and the two earlier edits are still there:
  // new edits start at index 2, while their offsets count from the start of the emptied string.
  guardTerminalOutput(guard, "\x1b[3;6r\x1b[2L\x1b[M", passed);
  EXPECT_EQ(passed, "\x1b[3;6r\x1b[2L\x1b[M");
  ASSERT_EQ(guard.cursorEdits.size(), 4u);
  const GuardCursorEdit inserted = guard.cursorEdits[2];
  EXPECT_EQ(inserted.edit, GuardEdit::toTheLeftMargin);
  // Unlike the scrolls, the insertion itself passes, and the edit stands directly behind it,
  // before the deletion. A carriage return sent any later would let the second sequence act with
  // the cursor in the wrong column.
  EXPECT_EQ(inserted.at, passed.find("\x1b[M"));
  // The region 3 to 6 is rows 2 to 5 counted from zero: 2 is its first row, 1 lies just above it
  // and 6 just below.
  EXPECT_EQ(cursorEditBytes(inserted, 2, 6), "\r");
  EXPECT_EQ(cursorEditBytes(inserted, 1, 6), "") << "above the region";
  EXPECT_EQ(cursorEditBytes(inserted, 6, 6), "") << "below it";

  // The fill with E's, wherever the cursor is: in the default pen, then the pen given back.
  passed.clear();
  guardTerminalOutput(guard, "\x1b#8", passed);
  ASSERT_EQ(guard.cursorEdits.size(), 5u);
  const GuardCursorEdit fill = guard.cursorEdits[4];
  EXPECT_EQ(fill.edit, GuardEdit::alignmentFill);
  EXPECT_EQ(fill.at, passed.size());
  // The last argument is the pen in force, as sequences. It comes back unchanged after the fill,
  // so text that follows looks as it would have without the fill.
  EXPECT_EQ(cursorEditBytes(fill, 0, 0, "\x1b[0;1m\x1b[39m\x1b[44m"),
            "\x1b[0m\x1b#8\x1b[0;1m\x1b[39m\x1b[44m");
}

// A soft reset leaves origin mode and the margins, whose reset homes libvterm's cursor, to the
// owner, which puts the cursor back; with none of them set there is nothing to leave.
TEST(TerminalGuard, LeavesTheSoftResetOfTheMarginsToItsOwner) {
  struct Case {
    const char* what;
    const char* bytes;
    const char* owner;  // nullptr: nothing left to it
  } const cases[] = {
      {"nothing set", "\x1b[?6l\x1b[r\x1b[!p", nullptr},
      {"origin mode", "\x1b[?6h\x1b[!p", "\x1b[?6l\x1b[5;8H"},
      {"a scroll region", "\x1b[2;9r\x1b[!p", "\x1b[r\x1b[5;8H"},
      {"left and right margins in origin mode", "\x1b[?69h\x1b[3;20s\x1b[?6h\x1b[!p",
       "\x1b[?6l\x1b[s\x1b[?69l\x1b[5;8H"},
      {"mode 69 without margins", "\x1b[?69h\x1b[!p", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalGuard guard;
    guard.rows = 30;
    guard.columns = 80;
    std::string passed;
    guardTerminalOutput(guard, c.bytes, passed);
    if (!c.owner) {
      // Without origin mode or margins nothing would home the cursor, so no edit is needed. Where
      // only mode 69 is on, the guard turns it off in the passed bytes, as the soft reset row of
      // the table shows.
      EXPECT_TRUE(guard.cursorEdits.empty());
      continue;
    }
    ASSERT_EQ(guard.cursorEdits.size(), 1u);
    EXPECT_EQ(guard.cursorEdits[0].edit, GuardEdit::softReset);
    // Row 4 and column 7 from zero are 5;8 in the sequence. Order matters in the longest case:
    // origin mode goes off first, so that the last position counts from the screen's corner, and
    // the margins are reset while mode 69 is still on, because without it CSI s saves the cursor
    // instead.
    EXPECT_EQ(cursorEditBytes(guard.cursorEdits[0], 4, 7), c.owner);
    // The guard's own record is already cleared although the owner has yet to send the bytes, so
    // sequences later in the same read are judged by the state after the reset. A top of 0 with a
    // bottom of -1 means no region.
    EXPECT_FALSE(guard.origin);
    EXPECT_EQ(guard.top, 0);
    EXPECT_EQ(guard.bottom, -1);
    EXPECT_FALSE(guard.leftRightMargins);
  }
}

class GuardedTerminalTest : public testing::TerminalScreenTest {};

// Every C1 control printed as a character, in insert mode, however split, leaves nothing on
// the screen and the text after it where it belongs.
TEST_F(GuardedTerminalTest, DropsC1ControlsPrintedAsCharacters) {
  setTextColour(15);
  for (int point = 0x80; point <= 0x9F; ++point) {
    SCOPED_TRACE(point);
    // In UTF-8 the characters U+0080 to U+009F are the byte 0xC2 followed by a byte equal to the
    // code point: 0xC2 0x85 is 2 * 64 + 5, which is 0x85.
    const std::string c1{char(0xC2), char(point)};
    for (const std::string& between : {std::string(), std::string("\x1b[m"), std::string("\a")}) {
      openTerminal();
      // "ab" fills columns 1 and 2, so "S" belongs in column 3. If the control took a cell it
      // would push "S" to column 4 and the three cells read would differ.
      terminalOutput("\x1b[H\x1b[2J\x1b[4hab");
      terminalOutput(c1.substr(0, 1) + between);
      terminalOutput(c1.substr(1) + "S");
      EXPECT_EQ(text(1, 1, 3), "abS");
      closeTerminal();
    }
  }
}

// libvterm's reading of UTF-8 outlives its full reset: a character begun before one would
// show as a replacement at the first text after it.
TEST_F(GuardedTerminalTest, ShowsOnlyWhatComesAfterAFullReset) {
  setTextColour(15);
  // Each input ends with a character unfinished: a lead byte followed by a CSI that is itself
  // still open, two bytes of three, and three bytes of four followed by a complete colour
  // sequence.
  for (const char* begun : {"a\xc2\x1b[\r\n2", "\xe2\x94", "\xf0\x9f\x98\x1b[31m"}) {
    SCOPED_TRACE(begun);
    openTerminal();
    terminalOutput(begun);
    // Sent in a call of its own, so the unfinished character has to be dropped from state kept
    // between calls, not from bytes still at hand.
    terminalOutput(
        "\x1b"
        "cZ");
    EXPECT_EQ(text(1, 1, 1), "Z");
    closeTerminal();
  }
}

// What crashed libvterm (a write past its arguments) or hung it (a repeat of nothing), as a
// program would print it: the terminal lives on and draws what comes next.
TEST_F(GuardedTerminalTest, SurvivesWhatBrokeLibvterm) {
  const std::string crashing[] = {
      "\x1b[" + kSixteenOnes + ";1m",
      "\x1b[" + repeated(";", 16) + "H",
      "\x1b[38:2::255:" + repeated("1:", 14) + "1m",
      "\x1b[" + repeated("1;", 5000) + "m",
      "\x1b[b",
      "\x1b$[b",
      "\x1b[1;78H\xe4\xb8\x80\x1b[b",
      "\xcc\x81\x1b[99b",
      "x\r\n\xe2\x80\x8b\x1b[b",
      "\x1b[2147483647;2147483647H\x1b[4294967295@\x1b[99999999999L\x1b[99999999999S",
      "\x1bP" + repeated("1;", 100) + "$q" + std::string(100000, 'm') + "\x1b\\",
      "\x1b]0;" + std::string(100000, 't') + "\x07",
      "\x1bP$qx\x1b\\",
      "\x1b[4h\xc2\x80S",
      "\x1b[4h\xc2\x1b[m\x80S",
      "\x1b[4hab\xc2\x9f\r\xc2\r\x8aS",
      "abc\x1b[65535 @\x1b[65535 A\x1b[1;80H\x1b[65535 @",
      "\a\x1b\r\n[:b",
  };
  setTextColour(15);
  for (const std::string& bytes : crashing) {
    // Some inputs are 100000 bytes long, so the trace shows only the first 40, printed with the
    // control bytes escaped so that they do not act on the console showing a failure.
    SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 40)));
    // Whole and one byte at a time, since limits on parameters and strings must also hold when the
    // count is carried from call to call.
    for (bool split : {false, true}) {
      openTerminal();
      if (split) {
        for (char byte : bytes) terminalOutput(std::string_view(&byte, 1));
      } else {
        terminalOutput(bytes);
      }
      // The pen, the position and the screen are reset, but insert mode may still be on from the
      // input. That does no harm here, as the text goes onto an empty line.
      terminalOutput("\x1b[0m\x1b[H\x1b[2Jstill here");
      EXPECT_EQ(text(1, 1, 10), "still here");
      closeTerminal();
    }
  }
}

// Mode 69 has to come before CSI s, which would otherwise save the cursor. Columns 2 to 5 are then
// the margins. Scrolling row 1 right by one turns "bcde" into " bcd", giving "a bcdfgh", and an X
// printed in column 3 makes it "a Xcdfgh".
const std::string kMargins = "abcdefgh\r\nghijklmn\r\nmnopqrst\x1b[?69h\x1b[2;5s";

// What libvterm gets wrong of a terminal, mended: the cells (and answers) an xterm gives for the
// same bytes.
TEST_F(GuardedTerminalTest, ShowsWhatAnXtermShows) {
  // The row and column count from one and say where reading starts; the length of `text` says how
  // many cells are read, so its trailing blanks are checked too. Trace of the ignored regions: Z
  // is printed at row 3, column 3, since the cursor was not homed; then the line feed on row 4
  // scrolls the kept region 2 to 4, so Z is found on row 2, A on row 3 and B on row 4, column 2.
  struct Case {
    const char* what;
    std::string bytes;
    int row, column;
    std::string text;
  } const cases[] = {
      // Origin mode, the second of two modes set at once, homes to the region's top.
      {"several modes", "\x1b[3;5r\x1b[?7;6hX", 3, 1, "X"},
      {"DECCOLM clears, homes and resets the margins", "abc\x1b[2;4r\x1b[?6h\x1b[?3lY", 1, 1,
       "Y  "},
      {"a scroll region upside down is ignored, the cursor not homed",
       "\x1b[2;4r\x1b[3;3H\x1b[0;1r\x1b[40;50rZ\x1b[4;1HA\nB", 2, 1, "  Z "},
      {"... and the region kept", "\x1b[2;4r\x1b[0;1r\x1b[4;1HA\nB", 3, 1, "A"},
      {"... and the region kept", "\x1b[2;4r\x1b[0;1r\x1b[4;1HA\nB", 4, 1, " B"},
      {"a repeat after a repeat", "a\x1b[2b\x1b[2b", 1, 1, "aaa   "},
      {"a repeat after a line end", "a\r\n\x1b[3b", 2, 1, "   "},
      {"the line drawing set restored",
       "\x1b(0q\x1b"
       "7\x1b(Bq\x1b"
       "8q",
       1, 1, "?"},
      {"the line drawing set shifted in, restored",
       "\x1b)0\x0eq\x1b"
       "7\x0fq\x1b"
       "8q",
       1, 1, "?"},
      {"scroll left", "abcdef\r\nghijkl\x1b[1;4H\x1b[2 @X", 1, 1, "cdeX  "},
      {"scroll left, the next row", "abcdef\r\nghijkl\x1b[1;4H\x1b[2 @X", 2, 1, "ijkl  "},
      {"scroll right within the margins", kMargins + "\x1b[1;3H\x1b[1 AX", 1, 1, "a Xcdfgh"},
      {"scroll right within the margins, the last row", kMargins + "\x1b[1;3H\x1b[1 AX", 3, 1,
       "m noprst"},
      {"scroll right by more than the margins", kMargins + "\x1b[1;3H\x1b[9 AX", 2, 1, "g    lmn"},
      {"scroll right outside the margins", kMargins + "\x1b[1;7H\x1b[ AX", 1, 1, "abcdefXh"},
      {"scroll left in origin mode", kMargins + "\x1b[2;3r\x1b[?6h\x1b[1;2H\x1b[ @X", 2, 1,
       "giXk lmn"},
      {"a line inserted: the cursor to the left margin", "abc\r\ndef\x1b[1;3r\x1b[2;2H\x1b[L*", 2,
       1, "*  "},
      {"a line deleted, the same", "abc\r\ndef\x1b[2;2H\x1b[M*", 2, 1, "*  "},
      {"a line inserted outside the region: the cursor stays",
       "abc\r\ndef\x1b[1;3r\x1b[5;3H\x1b[L+", 5, 1, "  +"},
      {"the line drawing set's blank", "\x1b(0_\x1b(B_", 1, 1, " _"},
      {"concealed text shows blank", "\x1b[8mhid\x1b[28mden", 1, 1, "   den"},
      {"the cursor saved and restored by CSI s and u", "\x1b[2;5HA\x1b[s\x1b[4;9HB\x1b[uC", 2, 5,
       "AC"},
      {"the fill with E's homes the cursor", "\x1b[2;4r\x1b[3;3H\x1b#8ab", 1, 1, "abEE"},
      {"the fill with E's resets the margins", "\x1b[2;4r\x1b#8\x1b[30;1H\nX", 29, 1, "EE"},
      {"a soft reset: the sets ASCII, G0 shifted in", "\x1b)0\x0e\x1b*0\x1b[!pq\x1bnq", 1, 1, "qq"},
      {"... insert mode off", "abc\x1b[4h\x1b[!p\x1b[1;1HX", 1, 1, "Xbc"},
      {"... origin mode off", "\x1b[5;10r\x1b[?6h\x1b[!p\x1b[1;1HO", 1, 1, "O"},
      {"... the cursor where it was", "\x1b[3;5r\x1b[?6h\x1b[2;3H\x1b[!pC", 4, 1, "  C"},
      {"... a wrap pending kept", "\x1b[1;77Habcd\x1b[!pX", 2, 1, "X "},
      {"... the scroll region reset", "top\x1b[1;3r\x1b[!p\x1b[30;1H\n", 1, 1, "   "},
      {"... the cursor saved forgotten",
       "\x1b[5;5H\x1b"
       "7\x1b[!p\x1b[10;10H\x1b"
       "8S",
       1, 1, "S"},
      {"... autowrap on", "\x1b[?7l\x1b[!p\x1b[1;79Hwxyz", 2, 1, "yz"},
      {"... the left and right margins reset", "\x1b[?69h\x1b[5;10s\x1b[!p\x1b[3;9Habcd", 3, 9,
       "abcd"},
      {"ASCII and the pen restored where nothing was saved",
       "\x1b(0q\x1b"
       "8q",
       1, 1, "q"},
  };
  setTextColour(15);
  // Two more traces. Scrolling left in origin mode, 1;2 is row 2, column 3 of the screen:
  // "ghijklmn" becomes "gijk lmn", and X over the j gives "giXk lmn". For the pending wrap, "abcd"
  // from column 77 ends in column 80, so the next character belongs at the start of row 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openTerminal();
    terminalOutput("\x1b[H\x1b[2J");
    terminalOutput(c.bytes + "\x1b[?25l");  // the cursor's mark hidden, not read as text
    // A line drawing character reads back as "?", so the cases expecting it prove that the set is
    // not ASCII, but not which line was drawn.
    EXPECT_EQ(text(c.row, c.column, int(c.text.size())), c.text);
    closeTerminal();
  }
}

// The pens of the fill with E's and of a soft reset: each cell drawn as its character printed
// alone in the pen named.
TEST_F(GuardedTerminalTest, FillsAndResetsInTheDefaultPen) {
  // The cell at `row` and `column` after `bytes` must look like `character` printed on its own
  // after `pen`; an empty pen is the default one.
  struct Case {
    const char* what;
    std::string bytes;
    int row, column;
    std::string pen;
    char character;
  } const cases[] = {
      {"the E's plain", "\x1b[33;44;1m\x1b#8\x1b[3;3Hab", 1, 1, "", 'E'},
      {"the pen kept after them", "\x1b[33;44;1m\x1b#8\x1b[3;3Hab", 3, 4, "\x1b[33;44;1m", 'b'},
      {"the pen reset by a soft reset", "\x1b[31;44;1;7m\x1b[!pP", 1, 1, "", 'P'},
      {"no pen restored from before it",
       "\x1b[31m\x1b"
       "7\x1b[m\x1b[!p\x1b[33m\x1b"
       "8S",
       1, 1, "", 'S'},
  };
  // Draws in a terminal of its own and returns one cell as 128 bytes, one for each of its 8 by 16
  // pixels. Positions count from one: row 3, column 4 covers x from 24 to 31 and y from 32 to 47.
  // The pixels are read before the terminal is closed.
  const auto pixels = [](const std::string& bytes, int row, int column) {
    openTerminal();
    terminalOutput("\x1b[H\x1b[2J" + bytes + "\x1b[?25l");
    std::string cell;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) cell += char(pixel((column - 1) * 8 + x, (row - 1) * 16 + y));
    closeTerminal();
    return cell;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Pixels are compared because the pen does not show in the text of a cell. The reference is
    // drawn at 1,1 whatever the case's position, as a cell's look does not depend on where it
    // stands.
    EXPECT_EQ(pixels(c.bytes, c.row, c.column), pixels(c.pen + c.character, 1, 1));
  }
}

// A position report in origin mode counts from the margins' corner, as xterm's does; out of
// it from the screen's. Each answer is mended by the state its own request was made in.
TEST_F(GuardedTerminalTest, ReportsTheCursorFromTheMarginsInOriginMode) {
  // With the region 3 to 6 and the left margin 4, the position 2;3 in origin mode is row 4, column
  // 6 of the screen, yet the answer has to be 2;3 again. An upside-down region is dropped without
  // touching the one before it, so the cursor is still at that region's corner and reports 1;1.
  struct Case {
    const char* what;
    const char* bytes;
    const char* answers;
  } const cases[] = {
      {"origin mode", "\x1b[3;6r\x1b[?6h\x1b[2;3H\x1b[6n", "\x1b[2;3R"},
      {"the DEC form", "\x1b[3;6r\x1b[?6h\x1b[2;3H\x1b[?6n", "\x1b[?2;3R"},
      {"left and right margins", "\x1b[?69h\x1b[4;9s\x1b[3;6r\x1b[?6h\x1b[2;3H\x1b[6n",
       "\x1b[2;3R"},
      {"not in origin mode", "\x1b[3;6r\x1b[2;3H\x1b[6n", "\x1b[2;3R"},
      {"in and out of it at once", "\x1b[3;6r\x1b[?6h\x1b[2;3H\x1b[6n\x1b[?6l\x1b[6n",
       "\x1b[2;3R\x1b[1;1R"},
      {"a region dropped leaves the one before", "\x1b[3;6r\x1b[?6h\x1b[5;2r\x1b[6n", "\x1b[1;1R"},
      {"a full reset forgets the margins",
       "\x1b[3;6r\x1b[?6h\x1b"
       "c\x1b[3;1H\x1b[6n",
       "\x1b[3;1R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string answers;
    // The terminal's answers come through the second callback, while the mouse test below gets its
    // reports through the first. The string is captured by reference, so it has to outlive the
    // terminal, which is closed before it goes out of scope.
    openTerminal({}, [&answers](std::string_view bytes) { answers += bytes; });
    terminalOutput(c.bytes);
    EXPECT_EQ(answers, c.answers);
    closeTerminal();
  }
}

// ncurses turns mouse reports on in one sequence (1006 and 1000 together): the program gets
// its clicks, in the SGR form.
TEST_F(GuardedTerminalTest, MouseReportsForModesTurnedOnTogether) {
  for (const char* modes : {"\x1b[?1006;1000h", "\x1b[?1000;1006h"}) {
    SCOPED_TRACE(modes);
    std::string toProgram;
    openTerminal([&toProgram](std::string_view bytes) { toProgram += bytes; });
    terminalOutput(modes);
    EXPECT_TRUE(terminalWantsMouse());
    // Cells are 8 by 16 pixels: x = 75 falls in column 9 and y = 37 in row 2 counted from zero,
    // which the report gives as 10;3.
    mouseMoveTo(9 * 8 + 3, 2 * 16 + 5);
    mouseSetButtons(1);
    mouseSetButtons(0);
    // The final M marks the press and the m the release. Nothing stands before them, so moving the
    // mouse without a button must not send a report.
    EXPECT_EQ(toProgram, "\x1b[<0;10;3M\x1b[<0;10;3m");
    closeTerminal();
  }
}

}  // namespace
}  // namespace zavo
