// File channels and numbers in text files, on a temporary working folder.
#include "console/dos/files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/dos/dosnames.h"
#include "console/dos/dosnames_internal.h"
#include "console/dos/numbers.h"
#include "console/error.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

namespace fs = std::filesystem;
using testing::ProgramTest;

class FilesTest : public ProgramTest {
 protected:
  // The error number that fn raises, 0 when it raises none.
  static int errorOf(const std::function<void()>& fn) { return testing::errorRaisedBy(fn); }
};

struct ErrorCase {
  const char* what;
  std::function<void()> act;
  int error;
};

TEST_F(FilesTest, ChannelErrors) {
  writeFile("TEXT.TXT", "line\r\n");
  writeFile("BLANKS.TXT", "  \r\n \r\n");
  fs::create_directory(dir / "FOLDER");
  const ErrorCase cases[] = {
      {"input on a missing file", [] { openFile("NONE.TXT", FileMode::input, 1); }, kFileNotFound},
      {"channel 0", [] { openFile("TEXT.TXT", FileMode::input, 0); }, kBadFileNameOrNumber},
      {"channel 256", [] { openFile("TEXT.TXT", FileMode::output, 256); }, kBadFileNameOrNumber},
      {"channel opened twice",
       [] {
         openFile("TEXT.TXT", FileMode::input, 3);
         openFile("OTHER.TXT", FileMode::output, 3);
       },
       kFileAlreadyOpen},
      {"output on a file open on another channel",
       [] {
         openFile("TEXT.TXT", FileMode::input, 2);
         openFile("text.txt", FileMode::output, 3);
       },
       kFileAlreadyOpen},
      {"deleting a file that is open",
       [] {
         openFile("TEXT.TXT", FileMode::input, 2);
         deleteFiles("*.TXT");
       },
       kFileAlreadyOpen},
      {"a channel never opened", [] { readLine(7); }, kBadFileNameOrNumber},
      {"a closed channel",
       [] {
         openFile("TEXT.TXT", FileMode::input, 2);
         closeFile(2);
         readLine(2);
       },
       kBadFileNameOrNumber},
      {"readLine on output",
       [] {
         openFile("OUT.TXT", FileMode::output, 1);
         readLine(1);
       },
       kBadFileMode},
      {"writeLine on input",
       [] {
         openFile("TEXT.TXT", FileMode::input, 1);
         writeLine(1, "x");
       },
       kBadFileMode},
      {"readBytes on input",
       [] {
         openFile("TEXT.TXT", FileMode::input, 1);
         readBytes(1, 1);
       },
       kBadFileMode},
      {"readNumber on binary",
       [] {
         openFile("TEXT.TXT", FileMode::binary, 1);
         readNumber(1);
       },
       kBadFileMode},
      {"readLine past the end",
       [] {
         openFile("TEXT.TXT", FileMode::input, 1);
         readLine(1);
         readLine(1);
       },
       kInputPastEndOfFile},
      {"readNumber with only blanks and line ends left",
       [] {
         openFile("BLANKS.TXT", FileMode::input, 1);
         readNumber(1);
       },
       kInputPastEndOfFile},
      {"a wildcard in a name", [] { openFile("A*.TXT", FileMode::output, 1); }, kBadFileName},
      {"a character DOS refuses", [] { openFile("A<B.TXT", FileMode::output, 1); }, kBadFileName},
      {"an empty name", [] { openFile("", FileMode::input, 1); }, kBadFileName},
      {"a missing folder", [] { openFile("NOPE\\X.TXT", FileMode::output, 1); }, kPathNotFound},
      {"an unmapped drive", [] { openFile("Q:X.TXT", FileMode::input, 1); }, kDiskNotReady},
      {"input on a folder", [] { openFile("FOLDER", FileMode::input, 1); }, kPathFileAccessError},
      {"output on a folder", [] { openFile("folder", FileMode::output, 1); }, kPathFileAccessError},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    closeAllFiles();
    EXPECT_EQ(errorOf(c.act), c.error);
  }
  closeAllFiles();
  EXPECT_FALSE(fileExists("OTHER.TXT"));        // the refused second open created nothing
  EXPECT_EQ(readFile("TEXT.TXT"), "line\r\n");  // neither emptied nor deleted while open

  // Reading one file on two channels at once is allowed.
  openFile("TEXT.TXT", FileMode::input, 1);
  openFile("TEXT.TXT", FileMode::input, 2);
  EXPECT_EQ(readLine(1), "line");
  EXPECT_EQ(readLine(2), "line");
  closeAllFiles();
}

TEST_F(FilesTest, HostRefusalsBecomeTheirErrors) {
  if (::access("/dev/full", W_OK) == 0) {
    // A device that is always full, mapped as a drive.
    mapDrive('F', "/dev");
    openFile("F:FULL", FileMode::output, 1);
    EXPECT_EQ(errorOf([] { writeLine(1, "x"); }), kDiskFull);
    closeAllFiles();
  }
  if (::geteuid() != 0) {  // permissions do not hold for root
    fs::create_directory(dir / "LOCKED");
    writeFile("LOCKED/SECRET.TXT", "s");
    ::chmod((dir / "LOCKED").c_str(), 0500);
    ::chmod((dir / "LOCKED" / "SECRET.TXT").c_str(), 0);
    EXPECT_EQ(errorOf([] { openFile("LOCKED\\NEW.TXT", FileMode::output, 1); }), kPermissionDenied);
    EXPECT_EQ(errorOf([] { openFile("LOCKED\\SECRET.TXT", FileMode::input, 1); }),
              kPermissionDenied);
    ::chmod((dir / "LOCKED").c_str(), 0700);
  }
}

TEST_F(FilesTest, InputTakesCrLfAndLfLines) {
  writeFile("MIXED.TXT", "first\r\nsecond\nthird\r\n\r\nlast");
  openFile("mixed.txt", FileMode::input, 4);
  std::vector<std::string> lines;
  while (!atEnd(4)) lines.push_back(readLine(4));
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third", "", "last"}));
  closeFile(4);

  // Ctrl-Z ends a DOS text file; nothing after it is read.
  writeFile("EOF.TXT",
            "kept\r\n\x1A"
            "dropped\r\n");
  openFile("EOF.TXT", FileMode::input, 4);
  EXPECT_EQ(readLine(4), "kept");
  EXPECT_TRUE(atEnd(4));
  closeFile(4);

  writeFile("EMPTY.TXT", "");
  openFile("EMPTY.TXT", FileMode::input, 4);
  EXPECT_TRUE(atEnd(4));
}

// Input is read a piece at a time; what spans the pieces (a long line, a CR LF split between
// two pieces, a number, a Ctrl-Z far in) reads as it would from a file taken whole.
TEST_F(FilesTest, InputReadAheadKeepsLinesWholeAcrossPieces) {
  const size_t piece = 65536;
  for (size_t split : {piece - 1, piece, piece + 1}) {
    SCOPED_TRACE(split);
    // The first line ends exactly around a piece's end: its CR, its LF or its last character.
    const std::string first(split - 1, 'a');
    const std::string longLine(3 * piece + 17, 'b');
    writeFile("LONG.TXT", first + "\r\n" + longLine + "\r\n   12.5  ,7\r\nend");
    openFile("LONG.TXT", FileMode::input, 2);
    EXPECT_EQ(fileLength(2), static_cast<int64_t>(fs::file_size(dir / "LONG.TXT")));
    EXPECT_EQ(readLine(2), first);
    EXPECT_EQ(readLine(2), longLine);
    EXPECT_EQ(readNumber(2), 12.5f);
    EXPECT_EQ(readNumber(2), 7.0f);
    EXPECT_FALSE(atEnd(2));
    EXPECT_EQ(readLine(2), "end");
    EXPECT_TRUE(atEnd(2));
    EXPECT_EQ(errorOf([] { readLine(2); }), kInputPastEndOfFile);
    closeFile(2);
  }
  writeFile("LATEEOF.TXT", std::string(2 * piece + 5, 'c') + "\x1A" + "dropped\r\n");
  openFile("LATEEOF.TXT", FileMode::input, 2);
  EXPECT_EQ(readLine(2), std::string(2 * piece + 5, 'c'));
  EXPECT_TRUE(atEnd(2));
  closeFile(2);
}

// Line ends are found eight bytes at a time: texts of bytes near CR and LF in value (and with
// the high bit set), ends of each kind at every offset in a word, read as the plain rule splits
// them: CR LF, LF or a lone CR ends a line.
TEST_F(FilesTest, LineEndsAreFoundWhereverTheyLie) {
  const char alphabet[] = {'\r', '\n',   '\x0b', '\x0c', '\x0e', '\x09',
                           '\0', '\x8a', '\x8d', '\xff', 'a',    '\x01'};
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::string text;
    const size_t length = 1 + random() % (round < 20 ? 64 : 200000);
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % sizeof alphabet];
    std::vector<std::string> want;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\r' && text[i] != '\n') {
        line += text[i];
        continue;
      }
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      want.push_back(line);
      line.clear();
    }
    if (!line.empty()) want.push_back(line);

    writeFile("ENDS.TXT", text);
    openFile("ENDS.TXT", FileMode::input, 3);
    std::vector<std::string> got;
    std::string kept = "kept:";
    for (bool appending = false; !atEnd(3); appending = !appending) {
      if (!appending) {
        got.push_back(readLine(3));
        continue;
      }
      const size_t before = kept.size();
      appendLine(3, kept);
      got.push_back(kept.substr(before));
    }
    closeFile(3);
    ASSERT_EQ(got, want);
  }
}

// What is not a regular file is refused as DOS refuses what is not a file, before anything is
// read or waited for: a pipe would hang the program and a link to /dev/zero would fill memory.
TEST_F(FilesTest, OnlyRegularFilesAreRead) {
  ASSERT_EQ(::mkfifo((dir / "PIPE.TXT").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "ZERO.GIF");
  fs::create_directory(dir / "FOLDER.TXT");
  writeFile("PLAIN.TXT", "plain\r\n");
  fs::create_symlink(dir / "PLAIN.TXT", dir / "LINK.TXT");
  const ErrorCase cases[] = {
      {"pipe, input", [] { openFile("PIPE.TXT", FileMode::input, 1); }, kPathFileAccessError},
      {"pipe, binary", [] { openFile("pipe.txt", FileMode::binary, 1); }, kPathFileAccessError},
      {"pipe nobody reads, output", [] { openFile("PIPE.TXT", FileMode::output, 1); },
       kPathFileAccessError},
      {"link to /dev/zero as typed, outside the drives",
       [] { openFile("ZERO.GIF", FileMode::input, 1); }, kPathNotFound},
      {"folder, input", [] { openFile("FOLDER.TXT", FileMode::input, 1); }, kPathFileAccessError},
      {"folder, binary", [] { openFile("FOLDER.TXT", FileMode::binary, 1); }, kPathFileAccessError},
      {"link to a regular file", [] { openFile("LINK.TXT", FileMode::input, 1); }, 0},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.act), c.error);
    closeAllFiles();
  }
  // A refused open leaves the channel free.
  openFile("PLAIN.TXT", FileMode::input, 1);
  EXPECT_EQ(readLine(1), "plain");
}

TEST_F(FilesTest, OutputEmptiesTheFileAndEndsLinesWithCrLf) {
  writeFile("OUT.TXT", "old content that is longer\r\n");
  openFile("out.txt", FileMode::output, 3);
  writeLine(3, "one");
  writeLine(3, "");
  writeNumber(3, 9);
  writeNumber(3, -3.6f);
  closeFile(3);
  EXPECT_EQ(readFile("OUT.TXT"), "one\r\n\r\n 9 \r\n-3.6 \r\n");
  EXPECT_FALSE(fileExists("out.txt"));  // the existing file, found without regard to case

  openFile("NEW.TXT", FileMode::output, 3);
  closeAllFiles();
  EXPECT_EQ(readFile("NEW.TXT"), "");
}

TEST_F(FilesTest, BinaryReadsBytesInOrderAndZerosPastTheEnd) {
  writeFile("DATA.BIN", std::string("\x34\x12\xFF\x00\x07", 5));
  openFile("DATA.BIN", FileMode::binary, 1);
  EXPECT_FALSE(atEnd(1));
  EXPECT_EQ(readWord(1), 0x1234);
  EXPECT_EQ(readBytes(1, 0), "");
  EXPECT_EQ(readBytes(1, 2), std::string("\xFF\x00", 2));
  EXPECT_EQ(readBytes(1, 3), std::string("\x07\x00\x00", 3));  // two bytes past the end
  EXPECT_TRUE(atEnd(1));
  EXPECT_EQ(readWord(1), 0);
  EXPECT_EQ(readBytes(1, 1), std::string(1, '\0'));
  closeFile(1);

  // A name that names no file creates it empty.
  openFile("MADE.GIF", FileMode::binary, 1);
  EXPECT_TRUE(atEnd(1));
  EXPECT_EQ(readBytes(1, 6), std::string(6, '\0'));
  closeAllFiles();
  EXPECT_TRUE(fileExists("MADE.GIF"));
  EXPECT_EQ(readFile("MADE.GIF"), "");
}

// Input and binary channels read the file the name resolves to, whether it opens as typed or
// is found without regard to case: the exact spelling first, then the byte-wise smaller of two
// others; in the drive's current folder and through folders; a folder is refused either way.
TEST_F(FilesTest, ReadingOpensTheFileTheNameResolvesTo) {
  writeFile("Pic.Gif", "upper");
  writeFile("pic.gif", "lower");
  fs::create_directory(dir / "Sub");
  writeFile("Sub/Deep.bin", "deep");
  fs::create_directory(dir / "Folder");
  const struct {
    const char* name;
    const char* bytes;
  } cases[] = {
      {"pic.gif", "lower"},      {"Pic.Gif", "upper"},        {"PIC.GIF", "upper"},
      {"SUB\\DEEP.BIN", "deep"}, {"\\Sub\\Deep.bin", "deep"}, {"C:sub/deep.bin", "deep"},
  };
  for (const auto& c : cases) {
    for (FileMode mode : {FileMode::input, FileMode::binary}) {
      SCOPED_TRACE(::testing::Message() << c.name << (mode == FileMode::input ? " input" : ""));
      openFile(c.name, mode, 1);
      const std::string bytes = c.bytes;
      EXPECT_EQ(mode == FileMode::input ? readLine(1) : readBytes(1, int(bytes.size())), bytes);
      EXPECT_TRUE(atEnd(1));
      closeFile(1);
    }
  }
  changeDosFolder("sub");
  openFile("deep.BIN", FileMode::binary, 1);
  EXPECT_EQ(readBytes(1, 4), "deep");
  closeFile(1);
  changeDosFolder("..");
  for (FileMode mode : {FileMode::input, FileMode::binary}) {
    EXPECT_EQ(errorOf([&] { openFile("folder", mode, 1); }), kPathFileAccessError);
    EXPECT_EQ(errorOf([&] { openFile("Folder", mode, 1); }), kPathFileAccessError);
  }
}

// The stamp of a file read on a channel, as if taken `later` after the file's last write.
FileStamp stampOf(const char* name, int64_t later) {
  openFile(name, FileMode::input, 1);
  FileStamp stamp = fileStamp(1);
  closeFile(1);
  stamp.taken += later;
  return stamp;
}

// A reader that kept what it read trusts the file again only when the host says it is the very
// file, unwritten since, and the stamp was taken long enough after its last write to tell.
TEST_F(FilesTest, AStampTellsAFileUnchangedSinceItWasRead) {
  constexpr int64_t kLongAfter = 10'000'000'000, kAtOnce = 0;
  fs::create_directory(dir / "SUB");
  const struct {
    const char* what;
    const char* name;
    int64_t later;
    std::function<void()> change;
    bool unchanged;
  } cases[] = {
      {"untouched", "A.TXT", kLongAfter, [] {}, true},
      {"only read", "A.TXT", kLongAfter, [this] { EXPECT_EQ(readFile("A.TXT"), "12345\r\n"); },
       true},
      {"a stamp taken at once tells nothing", "A.TXT", kAtOnce, nullptr, false},
      {"written again in place, as long as before", "A.TXT", kLongAfter,
       [this] { writeFile("A.TXT", "54321\r\n"); }, false},
      {"grown", "A.TXT", kLongAfter, [this] { writeFile("A.TXT", "12345\r\n6"); }, false},
      {"another file put in its place", "A.TXT", kLongAfter,
       [this] {
         writeFile("B.TXT", "12345\r\n");
         fs::rename(dir / "B.TXT", dir / "A.TXT");
       },
       false},
      {"made read-only", "A.TXT", kLongAfter,
       [this] { fs::permissions(dir / "A.TXT", fs::perms::owner_write, fs::perm_options::remove); },
       false},
      {"removed", "A.TXT", kLongAfter, [this] { fs::remove(dir / "A.TXT"); }, false},
      {"a link, followed where it points", "L.TXT", kLongAfter, [] {}, true},
      {"a link, its file written again", "L.TXT", kLongAfter,
       [this] { writeFile("A.TXT", "54321\r\n"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "A.TXT");
    fs::remove(dir / "L.TXT");
    writeFile("A.TXT", "12345\r\n");
    fs::create_symlink("A.TXT", dir / "L.TXT");
    const FileStamp seen = stampOf(c.name, c.later);
    if (c.unchanged)
      c.change();
    else if (c.change)
      testing::changeUntilTimesMove(dir / "A.TXT", seen.changed, c.change);
    EXPECT_EQ(unchangedSince(c.name, seen), c.unchanged);
  }
  // Any spelling of the name that leads to the file will do; another file says no.
  writeFile("A.TXT", "12345\r\n");
  writeFile("SUB/C.TXT", "12345\r\n");
  const FileStamp seen = stampOf("A.TXT", kLongAfter);
  EXPECT_TRUE(unchangedSince("a.txt", seen));
  EXPECT_FALSE(unchangedSince("SUB\\C.TXT", seen));
  EXPECT_TRUE(unchangedSince("SUB\\C.TXT", stampOf("sub\\c.txt", kLongAfter)));
  EXPECT_FALSE(unchangedSince("A.TXT", FileStamp{})) << "no stamp at all";
  openFile("O.TXT", FileMode::output, 2);
  EXPECT_EQ(errorOf([] { fileStamp(2); }), kBadFileMode);
  EXPECT_TRUE(channelInUse(2));
  closeAllFiles();
  EXPECT_FALSE(channelInUse(2));
}

TEST_F(FilesTest, CloseAllFilesFreesEveryChannel) {
  writeFile("A.TXT", "a\r\n");
  for (int channel : {1, 2, 3, 4, 255}) openFile("A.TXT", FileMode::input, channel);
  closeAllFiles();
  for (int channel : {1, 2, 3, 4, 255}) {
    EXPECT_EQ(errorOf([&] { readLine(channel); }), kBadFileNameOrNumber);
    openFile("A.TXT", FileMode::input, channel);
  }
  closeFile(9);  // not open: left alone
  closeAllFiles();
}

TEST_F(FilesTest, ReadNumberTakesFieldsAcrossBlanksCommasAndLines) {
  // The colour file with both numbers on one line, then the normal form, then a script's
  // count followed by its first line.
  writeFile("ONE.DAT", "9   1\r\n");
  openFile("ONE.DAT", FileMode::input, 1);
  EXPECT_EQ(readNumber(1), 9.0f);
  EXPECT_EQ(readNumber(1), 1.0f);
  EXPECT_TRUE(atEnd(1));
  closeAllFiles();

  writeFile("FIELDS.TXT", "\r\n\r\n  -3.6 \r\n.5,1E+07\n\t7\r\nx1\r\n,\r\n 2 \r\n  the line\r\n");
  openFile("FIELDS.TXT", FileMode::input, 1);
  EXPECT_EQ(readNumber(1), -3.6f);
  EXPECT_EQ(readNumber(1), 0.5f);
  EXPECT_EQ(readNumber(1), 1e7f);
  EXPECT_EQ(readNumber(1), 7.0f);
  EXPECT_EQ(readNumber(1), 0.0f);  // "x1" is not a number
  EXPECT_EQ(readNumber(1), 0.0f);  // an empty field before a comma
  EXPECT_EQ(readNumber(1), 2.0f);
  EXPECT_EQ(readLine(1), "  the line");  // the number took its line end with it
  EXPECT_EQ(errorOf([] { readNumber(1); }), kInputPastEndOfFile);
}

struct FieldCase {
  const char* field;
  float value;
};

TEST(NumberFields, FormsAndMalformedFields) {
  const float inf = std::numeric_limits<float>::infinity();
  const FieldCase cases[] = {
      {"9", 9},         {"-3.6", -3.6f},
      {".5", 0.5f},     {"1E+07", 1e7f},
      {"1e7", 1e7f},    {"2.5D-1", 0.25f},
      {"+4", 4},        {"5.", 5},
      {"-.25", -0.25f}, {"007", 7},
      {"12abc", 12},    {"3.6.1", 3.6f},
      {"1E", 1},        {"1E+", 1},
      {"1E+39", inf},   {"-1E+39", -inf},
      {"1E-50", 0},     {"", 0},
      {"abc", 0},       {"-", 0},
      {".", 0},         {"E5", 0},
      {"--5", 0},       {"+-5", 0},
      {"0x10", 0},      {"16777217", 16777216},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(parseNumberField(c.field), c.value);
  }
}

struct TextCase {
  float value;
  const char* text;
};

TEST(NumberText, WrittenForms) {
  const TextCase cases[] = {
      {9, " 9 "},
      {15, " 15 "},
      {0, " 0 "},
      {-0.0f, " 0 "},
      {-7, "-7 "},
      {3.6f, " 3.6 "},
      {-3.6f, "-3.6 "},
      {0.5f, " .5 "},
      {0.001f, " .001 "},
      {1e-5f, " 1E-05 "},
      {1.5e-7f, " 1.5E-07 "},
      {16777216, " 16777216 "},
      {1e10f, " 10000000000 "},
      {123.25f, " 123.25 "},
      {std::numeric_limits<float>::infinity(), " 1E+39 "},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numberText(c.value), c.text);
  }
}

// What writeNumber promises: a sign character, digits, a blank; whole numbers without a point;
// and readNumber gives back the very same single-precision value.
void expectRoundTrip(float value) {
  std::string text = numberText(value);
  SCOPED_TRACE(text);
  ASSERT_GE(text.size(), 3u);
  EXPECT_TRUE(text.front() == ' ' || text.front() == '-');
  EXPECT_EQ(text.back(), ' ');
  EXPECT_EQ(text.find(' ', 1), text.size() - 1);
  if (value == std::floor(value)) {
    EXPECT_EQ(text.find_first_of(".E"), std::string::npos);
  }
  float back = parseNumberField(text.substr(1, text.size() - 2));
  if (text.front() == '-') back = -back;
  EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value == 0 ? 0.0f : value));
}

TEST(NumberText, EveryFiniteValueReadsBackExactly) {
  const float edges[] = {FLT_MIN,
                         -FLT_MIN,
                         FLT_MAX,
                         -FLT_MAX,
                         std::numeric_limits<float>::denorm_min(),
                         -std::numeric_limits<float>::denorm_min(),
                         std::nextafter(FLT_MIN, 0.0f),
                         0.1f,
                         1.0f / 3,
                         2.0f / 3,
                         16777215,
                         16777218,
                         8388607.5f,
                         std::nextafter(1.0f, 2.0f),
                         std::nextafter(1.0f, 0.0f),
                         1e30f,
                         9.999999e-5f,
                         0};
  for (float value : edges) expectRoundTrip(value);

  std::mt19937 bits(20240521);
  int checked = 0;
  while (checked < 200000) {
    float value = std::bit_cast<float>(uint32_t(bits()));
    if (!std::isfinite(value)) continue;
    expectRoundTrip(value);
    if (::testing::Test::HasFailure()) break;  // one failing value says enough
    ++checked;
  }
}

TEST_F(FilesTest, NumbersRoundTripThroughAFile) {
  std::mt19937 bits(7);
  std::vector<float> values;
  while (values.size() < 2000) {
    float value = std::bit_cast<float>(uint32_t(bits()));
    if (std::isfinite(value)) values.push_back(value);
  }
  openFile("NUMBERS.DAT", FileMode::output, 1);
  for (float value : values) writeNumber(1, value);
  closeAllFiles();
  openFile("NUMBERS.DAT", FileMode::input, 1);
  for (float value : values) ASSERT_EQ(readNumber(1), value);
  EXPECT_TRUE(atEnd(1));
}

// What the interpreter's TYPE and COPY need of the channels: a found file that has gone is not
// made again, whole files in and out, and the lowest free channel.
TEST_F(FilesTest, FoundFilesWholeReadsAndRawWrites) {
  EXPECT_EQ(errorOf([&] { openFoundFile('C', {}, "gone.bin", FileMode::binary, 1); }),
            kFileNotFound);
  EXPECT_FALSE(fileExists("gone.bin"));

  writeFile("a+b.txt",
            "one\r\ntwo\x1A"
            "after");
  openFoundFile('C', {}, "a+b.txt", FileMode::input, 1);
  EXPECT_EQ(readLine(1), "one");
  EXPECT_EQ(readRest(1), "two") << "input ends at the Ctrl-Z";
  EXPECT_TRUE(atEnd(1));
  EXPECT_EQ(freeChannel(), 2);
  openFoundFile('C', {}, "a+b.txt", FileMode::binary, 2);
  EXPECT_EQ(readRest(2),
            "one\r\ntwo\x1A"
            "after")
      << "binary takes every byte";
  EXPECT_EQ(readRest(2), "");

  openFile("RAW.BIN", FileMode::output, 3);
  writeText(3, std::string("x\0y", 3));
  writeText(3, "z");
  EXPECT_EQ(errorOf([&] { readRest(3); }), kBadFileMode);
  closeAllFiles();
  EXPECT_EQ(readFile("RAW.BIN"), std::string("x\0yz", 4));
  EXPECT_EQ(freeChannel(), 1);
}

// A field's value turns on what its number needs, however long the field: zeros before the
// digits, digits past any that count (which still break a tie in the rounding), a point far
// out.
TEST(NumberFieldTest, ALongFieldReadsAsItsNumber) {
  const std::string zeros(5000, '0');
  const struct {
    std::string field;
    float value;
  } cases[] = {
      {zeros + "15", 15},
      {"-" + zeros + "2.5" + zeros + "junk" + zeros, -2.5f},
      {"0." + zeros + "1", 0},
      {"1" + zeros, INFINITY},
      {"1" + zeros + "E-5000", 1},
      {"16777217", 16777216},  // halfway between two values: to the even one
      {"16777217." + zeros + "1", 16777218},
      {"16777217" + zeros + "1E-5001", 16777218},
      {"." + zeros + "5E5001", 5},
      {"1E" + zeros + "9", 1E9f},
      {"1E" + zeros + "39", INFINITY},
      {"x" + zeros, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field.substr(0, 12) + "... (" + std::to_string(c.field.size()) + " bytes)");
    EXPECT_EQ(parseNumberField(c.field), c.value);
  }
}

// A number field of a gigabyte, and one and a line of 256 MB (sparse files: no disk is spent on
// them), are read under a limit of the address space far below their size: the field's value
// and the line's end are found as it is read, and what follows reads as ever.
TEST_F(FilesTest, AHugeFieldOrLineIsReadInBoundedMemory) {
  auto sparse = [&](const char* name, std::string_view head, std::string_view tail,
                    off_t size = off_t{256} << 20) {
    const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, head.data(), head.size()), ssize_t(head.size()));
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size), ssize_t(tail.size()));
    ::close(fd);
  };
  sparse("FIELD.DAT", "", " 7 \r\n", off_t{1} << 30);
  sparse("DIGITS.DAT", "12", "0, 5\r\n");  // a gigabyte of NULs ends the number's digits
  sparse("LINE.TXT", "", "\r\nnext\r\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlimit room{rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20),
                      RLIM_INFINITY};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &room) != 0) ::_exit(10);
    try {
      openFile("FIELD.DAT", FileMode::input, 1);
      if (readNumber(1) != 0 || readNumber(1) != 7) ::_exit(11);
      openFile("DIGITS.DAT", FileMode::input, 2);
      if (readNumber(2) != 12 || readNumber(2) != 5) ::_exit(12);
      openFile("LINE.TXT", FileMode::input, 3);
      std::string line = "kept";
      if (appendBoundedLine(3, 32767, line) || line != "kept") ::_exit(13);
      if (readLine(3) != "next") ::_exit(14);
      closeAllFiles();
    } catch (...) {
      ::_exit(15);  // out of memory among them
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A bounded line reads whole up to its bound, and one byte more is passed over to its end,
// whatever line end it has.
TEST_F(FilesTest, ABoundedLineIsWholeOrNothing) {
  writeFile("L.TXT", std::string(9, 'a') + "\r\n" + std::string(10, 'b') + "\n" +
                         std::string(10, 'c') + "\rlast");
  openFile("L.TXT", FileMode::input, 1);
  std::string line;
  EXPECT_TRUE(appendBoundedLine(1, 9, line));
  EXPECT_EQ(line, std::string(9, 'a'));
  line = "x";
  EXPECT_FALSE(appendBoundedLine(1, 9, line));
  EXPECT_EQ(line, "x");
  EXPECT_FALSE(appendBoundedLine(1, 9, line));
  EXPECT_EQ(readLine(1), "last");
  EXPECT_EQ(errorOf([&] { appendBoundedLine(1, 9, line); }), kInputPastEndOfFile);
  closeAllFiles();
}

}  // namespace
}  // namespace zavo
