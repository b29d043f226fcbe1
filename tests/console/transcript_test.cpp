// The transcript: written to its file as it is printed, byte for byte, and kept nowhere else.
#include "console/transcript.h"

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

class TranscriptTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    file = dir.string() + ".transcript";  // beside the working folder
    ASSERT_TRUE(openTranscript(file));
  }
  void TearDown() override {
    closeTranscript();
    std::filesystem::remove(file);
    ProgramTest::TearDown();
  }
  std::string written() const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string file;
};

// Bytes the allocator has given out and not had back, large blocks (mapped apart) included.
size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The bytes reach the file while the run goes on, not at its end, and a reset of the program
// starts them again.
TEST_F(TranscriptTest, WrittenAsItIsPrinted) {
  setScreenMode(0);
  printText("ab");
  printLine("c");
  EXPECT_EQ(written(), "abc\n");
  printLine(std::string(100, 'x'));  // wraps at the right edge without a line end
  EXPECT_EQ(written(), "abc\n" + std::string(100, 'x') + "\n");
  resetTranscript();
  printText("d");
  EXPECT_EQ(written(), "d");
  EXPECT_EQ(transcript(), "d") << "the test's own capture sees the same bytes";
}

// However much is printed, the console's memory stays as it was, with a transcript file or
// without one: nothing printed is held back.
TEST_F(TranscriptTest, PrintingKeepsNothingInMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator does not report what is in use";
#else
  setScreenMode(0);
  const std::string line(79, 'y');
  captureTranscript(nullptr);  // the test's own capture would hold it all
  printLine(line);             // the first print may set up what printing needs
  for (bool toFile : {true, false}) {
    SCOPED_TRACE(toFile ? "with a transcript file" : "without one");
    if (!toFile) closeTranscript();
    const size_t before = heapInUse();
    for (int i = 0; i < 20000; ++i) printLine(line);  // 1.6 MB
    const size_t after = heapInUse();
    EXPECT_LT(after, before + 64 * 1024) << "held " << after - before << " bytes";
  }
#endif
}

}  // namespace
}  // namespace zavo
