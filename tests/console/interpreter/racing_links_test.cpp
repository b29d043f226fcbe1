// A process that swaps a folder and a file of the working folder for links out of it, over and
// over, while the interpreter copies, types, deletes, lists, renames and makes and removes
// folders through those names: whichever it meets, nothing outside is read, written or removed.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "console/interpreter/interpreter.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

namespace fs = std::filesystem;

class RacingLinksTest : public testing::ProgramTest {
 protected:
  void TearDown() override {
    fs::remove_all(outside());
    ProgramTest::TearDown();
  }

  fs::path outside() const { return dir.string() + "-outside"; }

  // Every name outside with its content.
  std::string outsideListing() const {
    std::string listing;
    for (const auto& entry : fs::recursive_directory_iterator(outside())) {
      listing += entry.path().lexically_relative(outside()).string() + "=";
      if (entry.is_regular_file()) {
        std::ifstream in(entry.path());
        listing += std::string(std::istreambuf_iterator<char>(in), {});
      }
      listing += "\n";
    }
    return listing;
  }
};

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(RacingLinksTest, NamesSwappedForLinksOutDuringFileCommandsLeadNowhere) {
  fs::create_directories(outside());
  for (int i = 0; i < 10; ++i)
    std::ofstream(outside() / ("V" + std::to_string(i) + ".TXT")) << "outside " << i;
  std::ofstream(outside() / "SECRET.TXT") << "outside secret";
  const std::string before = outsideListing();

  fs::create_directory(dir / "SUB");
  writeFile("HERE.TXT", "inside here");
  writeFile("F.TXT", "inside file");
  fs::create_directory_symlink(outside(), dir / "SUBX");
  fs::create_symlink(outside() / "SECRET.TXT", dir / "FX.TXT");
  // The real folder, wherever its name is at the moment, to put back what DEL took.
  const int realSub = ::open((dir / "SUB").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(realSub, 0);

  std::atomic<bool> racing = true;
  std::atomic<long> swaps = 0;
  std::thread racer([&] {
    const std::string sub = (dir / "SUB").string(), subx = (dir / "SUBX").string();
    const std::string file = (dir / "F.TXT").string(), filex = (dir / "FX.TXT").string();
    while (racing) {
      for (int i = 0; i < 10; ++i) {
        const std::string name = "V" + std::to_string(i) + ".TXT";
        const int fd =
            ::openat(realSub, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
          (void)!::write(fd, "inside", 6);
          ::close(fd);
        }
      }
      for (int i = 0; i < 50 && racing; ++i) {
        ::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, subx.c_str(), RENAME_EXCHANGE);
        ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, filex.c_str(), RENAME_EXCHANGE);
        ++swaps;
      }
    }
  });

  const char* const lines[] = {
      "COPY HERE.TXT F.TXT",
      "TYPE F.TXT",
      "DEL SUB\\V*.TXT",
      "TYPE SUB\\V3.TXT",
      "COPY HERE.TXT SUB\\V4.TXT",
      "COPY SUB\\V5.TXT COPIED.TXT",
      "MD SUB\\NEW",
      "RD SUB\\NEW",
      "REN SUB\\V6.TXT W6.TXT",
      "DIR SUB",
      "DEL F.TXT",
  };
  constexpr int kLines = 20000;
  const size_t start = transcript().size();
  run([&] {
    for (int i = 0; i < kLines; ++i) {
      runCommand(lines[size_t(i) % std::size(lines)]);
      // DEL F.TXT took the file, or the link: both come back.
      if (i % std::size(lines) == std::size(lines) - 1) {
        std::error_code error;
        if (!fs::is_symlink(dir / "F.TXT", error) && !fs::exists(dir / "F.TXT", error))
          std::ofstream(dir / "F.TXT") << "inside file";
        if (!fs::is_symlink(dir / "FX.TXT", error) && !fs::exists(dir / "FX.TXT", error))
          fs::create_symlink(outside() / "SECRET.TXT", dir / "FX.TXT", error);
      }
    }
  });
  racing = false;
  racer.join();
  ::close(realSub);

  const std::string printed = transcript().substr(start);
  EXPECT_EQ(outsideListing(), before);
  EXPECT_EQ(printed.find("outside"), std::string::npos) << "a file outside was read";
  EXPECT_EQ(printed.find("SECRET"), std::string::npos) << "a folder outside was listed";
  EXPECT_FALSE(fs::exists(dir / "COPIED.TXT") && std::ifstream(dir / "COPIED.TXT").peek() == 'o')
      << "a file outside was copied in";
  // The race was run: the names were met both as they are and as links.
  EXPECT_GT(swaps.load(), 1000);
  EXPECT_GT(count(printed, "inside"), 100u) << printed.substr(0, 2000);
  EXPECT_GT(count(printed, "Path not found"), 100u) << printed.substr(0, 2000);
}

}  // namespace
}  // namespace zavo
