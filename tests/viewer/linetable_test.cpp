// The viewer's line table against readLine, which the table must agree with line for line: texts
// of every kind of line end, large enough that line ends fall on the table's read pieces and on
// its scan blocks, and a file that grows after it was opened.
#include "viewer/linetable.h"

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "console/dos/files.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

constexpr int kChannel = 7;
constexpr size_t kPiece = 256 * 1024;  // the table's read piece
constexpr size_t kMapped = 1 << 20;    // from this size on the table maps the file

// Whether the host shows the file `name` in this process's memory.
bool fileIsMapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  const std::string wanted = "/" + name;
  for (std::string line; std::getline(maps, line);)
    if (line.size() >= wanted.size() &&
        line.compare(line.size() - wanted.size(), wanted.size(), wanted) == 0)
      return true;
  return false;
}

class LineTableTest : public testing::ProgramTest {
 protected:
  static std::vector<std::string> linesByReadLine(const std::string& name) {
    openFile(name, FileMode::input, kChannel);
    std::vector<std::string> lines;
    while (!atEnd(kChannel)) lines.push_back(readLine(kChannel));
    closeFile(kChannel);
    return lines;
  }

  static std::vector<std::string> linesByTable(const std::string& name) {
    openFile(name, FileMode::input, kChannel);
    LineTable table;
    table.readAll(kChannel, size_t(fileLength(kChannel)));
    closeFile(kChannel);
    std::vector<std::string> lines;
    // One past the last line too: it must read as empty.
    table.forEach(1, int(table.count()) + 1,
                  [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines.back(), "");
    lines.pop_back();
    return lines;
  }

  void expectLinesAgree(const std::string& text) {
    writeFile("T.TXT", text);
    const std::vector<std::string> expected = linesByReadLine("T.TXT");
    const std::vector<std::string> got = linesByTable("T.TXT");
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "line " << i + 1;
  }
};

// Short lines of letters, CRs and LFs drawn at random, dense in line ends (so that 64th lines
// fall on CRs, on LFs and inside CR LFs), with the given bytes written over the text at `at`.
std::string randomText(size_t size, uint32_t seed, size_t at = 0, const std::string& over = "") {
  std::mt19937 random(seed);
  const char bytes[] = {'a', 'b', '\r', '\n', '\r', '\n', 'c'};
  std::string text(size, 'a');
  for (char& c : text) c = bytes[random() % sizeof bytes];
  if (!over.empty()) text.replace(at, over.size(), over);
  return text;
}

TEST_F(LineTableTest, LinesAreThoseReadLineGives) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"one line, no end", "abc"},
      {"ends in a lone CR", "a\r"},
      {"ends in CR LF", "a\r\n"},
      {"CR at the end of a scan block, LF after it",
       std::string(63, 'x') + "\r\n" + std::string(70, 'y') + "\n"},
      {"LF at the start of a scan block after a lone LF", std::string(63, 'x') + "\n\n"},
      {"Ctrl-Z ends the text", "a\r\nb\x1A\r\nc\r\n"},
      {"Ctrl-Z in a later piece", randomText(kPiece + 5000, 2, kPiece + 100, "\x1A")},
      {"CR LF across two read pieces", randomText(kPiece + 700, 3, kPiece - 1, "\r\n")},
      {"lone CR ending a read piece", randomText(kPiece + 700, 4, kPiece - 1, "\rz")},
      {"LF starting a read piece", randomText(kPiece + 700, 5, kPiece - 1, "z\n")},
      {"many pieces of random ends", randomText(4 * kPiece + 333, 6)},
      {"long lines", randomText(3 * kPiece, 7, 1000, std::string(kPiece, 'q'))},
      // Large enough to be mapped, not read.
      {"mapped: random ends", randomText(3 * kMapped + 1, 10)},
      {"mapped: Ctrl-Z deep in the text", randomText(kMapped + 5000, 11, kMapped + 100, "\x1A")},
      {"mapped: Ctrl-Z in the first scan block", randomText(kMapped, 12, 30, "\x1A")},
      {"mapped: Ctrl-Z last", randomText(kMapped, 13, kMapped - 1, "\x1A")},
      {"mapped: ends in a lone CR", randomText(kMapped, 14, kMapped - 1, "\r")},
      {"mapped: CR LF ending a page", randomText(kMapped + 9, 15, 4095, "\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectLinesAgree(c.text);
  }
}

// Lines are found from every 64th line's start: a page from any line matches readLine's lines.
TEST_F(LineTableTest, PagesFromAnyLine) {
  writeFile("T.TXT", randomText(kPiece + 4000, 8, kPiece - 1, "\r\n"));
  const std::vector<std::string> expected = linesByReadLine("T.TXT");
  openFile("T.TXT", FileMode::input, kChannel);
  LineTable table;
  table.readAll(kChannel, size_t(fileLength(kChannel)));
  ASSERT_EQ(table.count(), int64_t(expected.size()));
  for (int64_t first = 1; first <= table.count(); first += 61) {
    int64_t n = first;
    table.forEach(first, 3, [&](std::string_view line) {
      const std::string want = n <= table.count() ? expected[size_t(n - 1)] : "";
      EXPECT_EQ(line, want) << "line " << n;
      ++n;
    });
  }
}

// A line taken from the channel first leaves the rest read ahead there, so the table's first
// piece is short and the ones after it start where the room wants them: nothing between them is
// lost or read twice.
// So too when the rest is mapped, from the middle of the file's first page.
TEST_F(LineTableTest, TheRestOfAChannelALineWasTakenFrom) {
  for (const size_t size : {3 * kPiece + 77, 2 * kMapped + 77}) {
    SCOPED_TRACE(size);
    writeFile("T.TXT", "first line\r\n" + randomText(size, 9));
    std::vector<std::string> expected = linesByReadLine("T.TXT");
    expected.erase(expected.begin());
    openFile("T.TXT", FileMode::input, kChannel);
    EXPECT_EQ(readLine(kChannel), "first line");
    LineTable table;
    table.readAll(kChannel, size_t(fileLength(kChannel)));
    closeFile(kChannel);
    EXPECT_EQ(fileIsMapped("T.TXT"), size >= kMapped);
    ASSERT_EQ(table.count(), int64_t(expected.size()));
    size_t n = 0;
    table.forEach(1, int(expected.size()), [&](std::string_view line) {
      ASSERT_EQ(line, expected[n]) << "line " << n + 1;
      ++n;
    });
  }
  EXPECT_FALSE(fileIsMapped("T.TXT"));  // let go with its table
}

// The file is read to its end, not to the length it had when it was opened.
TEST_F(LineTableTest, AFileThatGrewIsReadOn) {
  writeFile("T.TXT", "one\r\n");
  openFile("T.TXT", FileMode::input, kChannel);
  const size_t openedLength = size_t(fileLength(kChannel));
  writeFile("T.TXT", "one\r\ntwo\r\nthree\r\n" + std::string(3000, 'x'));
  LineTable table;
  table.readAll(kChannel, openedLength);
  std::vector<std::string> lines;
  table.forEach(1, 4, [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", std::string(3000, 'x')}));
  EXPECT_EQ(table.count(), 4);
}

}  // namespace
}  // namespace zavo
