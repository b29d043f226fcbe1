// The viewer on a large file that a second process cuts short or rewrites while its pages are on
// view: it never faults, and every page it shows is one the file held, read whole from it.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>

#include "console/backends/headless/headless.h"
#include "console/display/vga.h"
#include "console/events/events.h"
#include "shell/program.h"
#include "tests/support/harness.h"
#include "viewer/viewer.h"

namespace zavo {
namespace {

// "line 1" to "line n", each ended by CR LF: 100,000 of them are over a megabyte, which the
// viewer shows from the host's cache of the file.
std::string numberedLines(int n, const char* word = "line ") {
  std::string text;
  for (int i = 1; i <= n; ++i) text += word + std::to_string(i) + "\r\n";
  return text;
}
constexpr int kLines = 100'000;

std::string keys(const std::string& key, int times) {
  std::string events;
  for (int i = 0; i < times; ++i) events += "key " + key + "\n";
  return events;
}

std::string rowText(int row) {
  std::string text;
  for (int c = 0; c < kTextPageColumns; ++c)
    text += static_cast<char>(Vga.pages[0][(row - 1) * kTextPageColumns + c].character);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool viewerOnScreen() {
  return Vga.mode == 0 && rowText(24) == std::string(77, '-');
}

// The headless input, with a look at the page on view before every poll.
class WatchedBackend : public HeadlessBackend {
 public:
  WatchedBackend(std::string_view events, std::function<void()> look)
      : HeadlessBackend(EventFeed(parseEvents(events))), look_(std::move(look)) {}
  void deliverInput() override {
    look_();
    HeadlessBackend::deliverInput();
  }

 private:
  std::function<void()> look_;
};

// A second process that changes the file once when told to, and says when it has.
class Changer {
 public:
  explicit Changer(const std::function<void()>& change) {
    int ask[2], done[2];
    if (::pipe(ask) != 0 || ::pipe(done) != 0) ADD_FAILURE() << "no pipes";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ask[1]);
      ::close(done[0]);
      char c;
      if (::read(ask[0], &c, 1) == 1) {
        change();
        if (::write(done[1], "d", 1) != 1) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(ask[0]);
    ::close(done[1]);
    ask_ = ask[1];
    done_ = done[0];
  }
  ~Changer() {
    ::close(ask_);
    ::close(done_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  void changeNow() {
    char c;
    ASSERT_EQ(::write(ask_, "c", 1), 1);
    ASSERT_EQ(::read(done_, &c, 1), 1);
  }

 private:
  pid_t pid_ = -1;
  int ask_ = -1, done_ = -1;
};

// The change time of a file, nanoseconds since 1970.
int64_t changedAt(const char* file) {
  struct stat info {};
  ::stat(file, &info);
  return int64_t{info.st_ctim.tv_sec} * 1'000'000'000 + info.st_ctim.tv_nsec;
}

// Writes `text` over the start of the file as it is, until its change time has moved on from
// `before`: two writes in one tick of the host's file clock leave the same times.
void writeOver(const char* file, const std::string& text, int64_t before) {
  for (int tries = 0; tries < 2000 && changedAt(file) == before; ++tries) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::pwrite(fd, text.data(), text.size(), 0) != ssize_t(text.size())) ::_exit(2);
    ::close(fd);
    if (changedAt(file) == before) ::usleep(1000);
  }
}

class ChangedFileTest : public testing::ProgramTest {
 protected:
  // Views T.TXT with the keys; `look` sees the page on view before each poll.
  int view(const std::string& keyEvents, const std::function<void()>& look) {
    WatchedBackend backend("type t.txt\nkey enter\n" + keyEvents, look);
    setBackend(&backend);
    const int status = run(viewTextFile);
    setBackend(nullptr);
    return status;
  }
};

// The file is changed while line 201 is at the top; the keys after it move the page on the
// file as it now is.
TEST_F(ChangedFileTest, APageAfterTheChangeShowsTheFileAsItNowIs) {
  const std::string file = numberedLines(kLines);
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string keysAfter;
    int top, lines;
    const char* word;
    int shift;  // of the numbers shown from the lines' own
  };
  const Case cases[] = {
      {"cut above the page", [] { ::truncate("T.TXT", off_t(numberedLines(50).size())); },
       keys("down", 5) + keys("up", 3), 26, 50, "line ", 0},
      {"cut below the page", [] { ::truncate("T.TXT", off_t(numberedLines(1000).size())); },
       keys("down", 2000), 979, 1000, "line ", 0},
      {"cut within a line", [] { ::truncate("T.TXT", off_t(numberedLines(300).size() + 3)); },
       keys("down", 200), 280, 301, "line ", 0},
      {"cut to nothing", [] { ::truncate("T.TXT", 0); }, keys("down", 3), 1, 0, "line ", 0},
      // At the same size, every line one further on: the lines kept before would start inside
      // the new ones.
      {"written over in place",
       [] {
         std::string shifted = "L\r\n" + numberedLines(kLines, "LINE ");
         shifted.resize(shifted.size() - 3);
         writeOver("T.TXT", shifted, changedAt("T.TXT"));
       },
       keys("down", 1), 202, kLines + 1, "LINE ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetProgramState();
    writeFile("T.TXT", file);
    Changer changer(c.change);
    bool changed = false;
    EXPECT_EQ(view(keys("down", 200) + c.keysAfter,
                   [&] {
                     if (!changed && viewerOnScreen() && rowText(1) == "line 201") {
                       changer.changeNow();
                       changed = true;
                     }
                   }),
              2);
    ASSERT_TRUE(changed);
    for (int row = 1; row <= 23; ++row) {
      const int n = c.top + row - 1;
      std::string expected = n <= c.lines ? c.word + std::to_string(n - c.shift) : "";
      if (n == 301 && c.lines == 301) expected = "lin";
      EXPECT_EQ(rowText(row), expected) << "row " << row;
    }
    EXPECT_EQ(rowText(24), std::string(77, '-'));
  }
}

// What a page of the numbered file may show while it is being cut and restored: lines in order,
// the last of them perhaps cut short, then empty rows; never a byte the file did not hold there.
void expectPageOfNumberedLines() {
  int last = 0;  // the last row with text
  for (int row = 1; row <= 23; ++row)
    if (!rowText(row).empty()) last = row;
  const std::string first = rowText(1);
  const int top = first.size() > 5 ? std::atoi(first.c_str() + 5) : 0;
  for (int row = 1; row <= last; ++row) {
    const std::string whole = "line " + std::to_string(top + row - 1);
    const std::string shown = rowText(row);
    if (row < last) {
      ASSERT_EQ(shown, whole) << "row " << row;
    } else {
      // A cut line; on its own it may be cut within its number.
      const std::string_view within = last == 1 ? std::string_view("line ") : whole;
      ASSERT_FALSE(shown.empty());
      ASSERT_EQ(within.substr(0, std::min(within.size(), shown.size())),
                shown.substr(0, std::min(within.size(), shown.size())))
          << "row " << row;
      ASSERT_EQ(shown.find_first_not_of("0123456789", std::min(shown.size(), within.size())),
                std::string::npos)
          << "row " << row;
    }
  }
  ASSERT_EQ(rowText(24), std::string(77, '-'));
}

// The second process cuts the file at random places and writes it back whole, over and over,
// while the viewer opens it again and again and pages through it: the cuts come in the middle
// of the open's scan, of a page's drawing and of the copy taken after a change.
TEST_F(ChangedFileTest, CutAndRestoredOverAndOverWhilePaging) {
  const std::string file = numberedLines(kLines);
  writeFile("T.TXT", file);
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t cutter = ::fork();
  if (cutter == 0) {
    ::close(stop[1]);
    std::mt19937 random(31);
    const int fd = ::open("T.TXT", O_WRONLY | O_CLOEXEC);
    pollfd told{stop[0], POLLIN, 0};
    while (::poll(&told, 1, 0) == 0) {
      if (::ftruncate(fd, off_t(random() % file.size())) != 0) ::_exit(1);
      if (::pwrite(fd, file.data(), file.size(), 0) != ssize_t(file.size())) ::_exit(2);
    }
    ::_exit(0);
  }
  ::close(stop[0]);
  int pages = 0;
  for (int run = 0; run < 40; ++run) {
    resetProgramState();
    EXPECT_EQ(view(keys("down", 30) + keys("up", 10),
                   [&] {
                     if (!viewerOnScreen()) return;
                     ++pages;
                     expectPageOfNumberedLines();
                   }),
              2);
  }
  ::close(stop[1]);
  int status = 0;
  ::waitpid(cutter, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GE(pages, 40 * 41);
}

}  // namespace
}  // namespace zavo
