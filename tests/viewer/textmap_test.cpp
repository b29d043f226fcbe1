// The rest of a text taken from the host's cache of the file (the viewer's way of taking a large
// file): the bytes it gives, the channel it leaves, and what it does when another process cuts
// the file short or writes it underneath.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "console/dos/files.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

constexpr int kChannel = 7;

// Bytes that tell their own place: no run of them repeats within the file.
std::string placedBytes(size_t size) {
  std::string text(size, ' ');
  for (size_t i = 0; i < size; ++i) text[i] = char('a' + (i * 7 + i / 4096) % 26);
  return text;
}

// Runs `work` in a child process and gives how it ended (waitpid's status).
int statusOfChild(void (*work)(const char*), const char* file) {
  const pid_t child = ::fork();
  if (child == 0) {
    work(file);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

void cutTo1MB(const char* file) {
  if (::truncate(file, 1 << 20) != 0) ::_exit(1);
}

class MappedTextTest : public testing::ProgramTest {};

// From the start, from the middle of a page after a line was taken, and with nothing left.
TEST_F(MappedTextTest, GivesTheRestOfTheChannelAndLeavesItAtTheEnd) {
  const std::string text = "first line\r\n" + placedBytes(3 << 20);
  writeFile("T.TXT", text);
  struct Case {
    const char* what;
    int linesTaken;
    size_t from;
  };
  for (const Case& c : {Case{"whole", 0, 0}, Case{"after a line", 1, 12}}) {
    SCOPED_TRACE(c.what);
    openFile("T.TXT", FileMode::input, kChannel);
    for (int i = 0; i < c.linesTaken; ++i) readLine(kChannel);
    TextMap map = mapRestOfText(kChannel);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->size, text.size() - c.from);
    EXPECT_TRUE(std::memcmp(map->bytes, text.data() + c.from, map->size) == 0);
    EXPECT_TRUE(atEnd(kChannel));
    closeFile(kChannel);  // the map keeps its own hold on the file
    EXPECT_TRUE(mappedTextIntact(*map));
    EXPECT_EQ(map->bytes[map->size - 1], text.back());
  }
  openFile("T.TXT", FileMode::input, kChannel);
  readRest(kChannel);
  EXPECT_FALSE(mapRestOfText(kChannel));
  closeFile(kChannel);
}

// A second process cuts the file to 1 MB: the bytes past it read as zeros instead of faulting,
// the loss is noted, and the file read again gives what is left of it.
TEST_F(MappedTextTest, AFileCutShortReadsAsZerosAndIsNoLongerIntact) {
  const std::string text = placedBytes(4 << 20);
  writeFile("T.TXT", text);
  openFile("T.TXT", FileMode::input, kChannel);
  TextMap map = mapRestOfText(kChannel);
  ASSERT_TRUE(map);
  ASSERT_EQ(statusOfChild(cutTo1MB, "T.TXT"), 0);

  EXPECT_EQ(map->bytes[(1 << 20) - 1], text[(1 << 20) - 1]);  // still the file's
  EXPECT_FALSE(mappedTextLost(*map));
  EXPECT_FALSE(mappedTextIntact(*map));  // its size says so before any fault
  size_t nonZero = 0;
  for (size_t at = 1 << 20; at < map->size; ++at) nonZero += map->bytes[at] != 0;
  EXPECT_EQ(nonZero, 0u);
  EXPECT_TRUE(mappedTextLost(*map));

  releaseMappedBytes(*map);
  EXPECT_EQ(map->bytes, nullptr);
  std::string again(2 << 20, '\0');
  size_t got = 0;
  for (size_t n;
       (n = readMappedTextAgain(*map, int64_t(got), again.data() + got, again.size() - got)) > 0;)
    got += n;
  ASSERT_EQ(got, size_t(1) << 20);
  EXPECT_TRUE(again.compare(0, got, text, 0, got) == 0);
}

// Written in place at the same size: the file's times tell.
TEST_F(MappedTextTest, AFileWrittenSinceIsNoLongerIntact) {
  writeFile("T.TXT", placedBytes(2 << 20));
  openFile("T.TXT", FileMode::input, kChannel);
  TextMap map = mapRestOfText(kChannel);
  ASSERT_TRUE(map);
  EXPECT_TRUE(mappedTextIntact(*map));
  testing::changeUntilTimesMove(dir / "T.TXT", map->stamp.changed, [&] {
    const int fd = ::open("T.TXT", O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::pwrite(fd, "XYZ", 3, 1000), 3);
    ::close(fd);
  });
  EXPECT_FALSE(mappedTextIntact(*map));
  EXPECT_FALSE(mappedTextLost(*map));
}

// Bus errors are caught only for the mapped texts: one anywhere else still ends the program as
// the host ends it, with SIGBUS.
void faultOutsideTheTexts(const char* file) {
  openFile(file, FileMode::input, kChannel);
  TextMap map = mapRestOfText(kChannel);
  if (!map) ::_exit(2);
  const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
  auto* own =
      static_cast<volatile const char*>(::mmap(nullptr, 2 << 20, PROT_READ, MAP_PRIVATE, fd, 0));
  if (own == MAP_FAILED || ::truncate(file, 4096) != 0) ::_exit(3);
  if (map->bytes[1 << 20] != 0) ::_exit(4);  // caught: the text's own lost page
  (void)own[1 << 20];                        // not caught
  ::_exit(5);
}

TEST_F(MappedTextTest, AFaultElsewhereStillEndsTheProgram) {
  writeFile("T.TXT", placedBytes(2 << 20));
  const int status = statusOfChild(faultOutsideTheTexts, "T.TXT");
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer handled SIGBUS before: the fault is its to report, and it ends the program
  // with its own status.
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 1);
    return;
  }
#endif
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGBUS);
}

}  // namespace
}  // namespace zavo
