// The colour file: its exact form, what a reload reads and writes back, and its errors.
#include "desktop/colourfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>

#include "console/display/vga.h"
#include "console/dos/dosnames.h"
#include "console/dos/dosnames_internal.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "desktop/windows.h"
#include "shell/program.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

class ColourFileTest : public testing::ProgramTest {};

// Every entry below `root` with its kind and content (a link's text), to tell that a rewrite
// touched nothing but the colour file.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) {
      entries[name] = "link " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "folder";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      entries[name] = "file " + std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return entries;
}

// The snapshot without the entries the rewrite is meant to change.
std::map<std::string, std::string> snapshotBut(const std::filesystem::path& root,
                                               std::initializer_list<const char*> changing) {
  auto entries = snapshot(root);
  for (const char* name : changing) entries.erase(name);
  return entries;
}

void emptyFolder(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    std::filesystem::remove_all(entry.path());
}

TEST_F(ColourFileTest, SaveWritesTheExactForm) {
  const struct {
    float title, background;
    const char* bytes;
  } cases[] = {
      {9, 1, " 9 \r\n 1 \r\n"},
      {15, 0, " 15 \r\n 0 \r\n"},
      {-3, 3.6f, "-3 \r\n 3.6 \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ColourScheme = {c.title, c.background};
    saveColourScheme();
    EXPECT_EQ(readFile("zavo.dat"), c.bytes);
  }
}

TEST_F(ColourFileTest, SaveConfirmsOnceTheSchemeIsInTheFile) {
  static std::string seen;
  static int calls;
  calls = 0;
  writeFile("zavo.dat", " 1 \r\n 2 \r\n");
  openFile("notes.txt", FileMode::output, 3);
  ColourScheme = {9, 1};
  saveColourScheme([] {
    ++calls;
    std::ifstream in("zavo.dat", std::ios::binary);
    seen.assign(std::istreambuf_iterator<char>(in), {});
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, " 9 \r\n 1 \r\n") << "the confirmation came before the scheme was saved";
  EXPECT_EQ(readFile("zavo.dat"), " 9 \r\n 1 \r\n");
  EXPECT_NO_THROW(openFile("notes.txt", FileMode::output, 3)) << "every channel is closed";
  closeAllFiles();
}

TEST_F(ColourFileTest, ReloadReadsTheSchemeAndWritesItBack) {
  const struct {
    const char* name;
    const char* file;
    float title, background;
    const char* rewritten;
  } cases[] = {
      {"the normal form", " 9 \r\n 1 \r\n", 9, 1, " 9 \r\n 1 \r\n"},
      {"both on one line", "9 1", 9, 1, " 9 \r\n 1 \r\n"},
      {"a third line is dropped", " 9 \r\n 1 \r\n 7 \r\n", 9, 1, " 9 \r\n 1 \r\n"},
      {"blanks and bare line feeds", "  12  \n\n 0 \n", 12, 0, " 12 \r\n 0 \r\n"},
      {"a fraction is kept", "3.6\r\n2.5\r\n", 3.6f, 2.5f, " 3.6 \r\n 2.5 \r\n"},
      {"a negative value", "-2\r\n4\r\n", -2, 4, "-2 \r\n 4 \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("zavo.dat", c.file);
    ColourScheme = {99, 99};
    reloadColourScheme();
    EXPECT_EQ(ColourScheme.titleColour, c.title);
    EXPECT_EQ(ColourScheme.backgroundColour, c.background);
    EXPECT_EQ(readFile("zavo.dat"), c.rewritten);
    // What was written reads again as the very same values.
    reloadColourScheme();
    EXPECT_EQ(ColourScheme.titleColour, c.title);
    EXPECT_EQ(ColourScheme.backgroundColour, c.background);
    EXPECT_EQ(readFile("zavo.dat"), c.rewritten);
  }
  EXPECT_EQ(snapshotBut(dir, {"zavo.dat"}).size(), 0u) << "nothing is left beside the colour file";
}

TEST_F(ColourFileTest, AFileThatHoldsTheSchemeAlreadyIsLeftAlone) {
  struct stat before {
  }, after{};
  const auto look = [&](struct stat& info) { ASSERT_EQ(::stat("zavo.dat", &info), 0); };
  const timespec old[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
  const struct {
    const char* name;
    const char* file;
    bool rewritten;
  } cases[] = {
      {"the written form", " 9 \r\n 1 \r\n", false},
      {"both on one line", "9 1", true},
      {"the same numbers and a third line", " 9 \r\n 1 \r\n 7 \r\n", true},
      {"the written form cut short of its last line end", " 9 \r\n 1 \r", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("zavo.dat", c.file);
    ASSERT_EQ(::utimensat(AT_FDCWD, "zavo.dat", old, 0), 0);
    look(before);
    // A redraw with two windows reloads twice: at most the first writes.
    setScreenMode(12);
    WindowTable = {};
    createWindow(105, 105, 400, 200, 0);
    createWindow(100, 100, 400, 200, 1);
    look(after);
    EXPECT_EQ(readFile("zavo.dat"), " 9 \r\n 1 \r\n");
    EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten);
    EXPECT_EQ(after.st_mtim.tv_sec != before.st_mtim.tv_sec, c.rewritten);
  }
}

TEST_F(ColourFileTest, ReloadClosesEveryChannel) {
  writeFile("zavo.dat", "1\r\n2\r\n");
  openFile("notes.txt", FileMode::output, 3);
  reloadColourScheme();
  EXPECT_NO_THROW(openFile("notes.txt", FileMode::output, 3));
  closeAllFiles();
}

TEST_F(ColourFileTest, FractionsRoundHalvesToEvenWhereColoursAreUsed) {
  writeFile("zavo.dat", "3.6\r\n2.5\r\n");
  setScreenMode(12);
  createWindow(100, 100, 200, 100, 0);
  redrawDesktop();
  EXPECT_EQ(pixel(250, 110), 4) << "title 3.6 draws colour 4";
  EXPECT_EQ(pixel(600, 400), 2) << "background 2.5 draws colour 2";
  EXPECT_EQ(ColourScheme.titleColour, 3.6f);
}

TEST_F(ColourFileTest, MissingOrShortFileRaisesItsErrorAndKeepsTheFile) {
  const struct {
    const char* name;
    const char* file;  // nullptr: no file
    int error;
  } cases[] = {
      {"no file", nullptr, kFileNotFound},
      {"an empty file", "", kInputPastEndOfFile},
      {"one number", " 9 \r\n", kInputPastEndOfFile},
      {"blanks only", "  \r\n \r\n", kInputPastEndOfFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "zavo.dat");
    if (c.file) writeFile("zavo.dat", c.file);
    try {
      reloadColourScheme();
      ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.error);
    }
    EXPECT_EQ(fileExists("zavo.dat"), c.file != nullptr);
    if (c.file) {
      EXPECT_EQ(readFile("zavo.dat"), c.file) << "left as it was";
    }
    closeAllFiles();
  }
}

bool called;
void noteCall() {
  called = true;
}

TEST_F(ColourFileTest, StrayFilesBesideTheColourFileAreLeftAlone) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    void (*make)(const fs::path& dir);
  } cases[] = {
      {"a user's zavo.$$$",
       [](const fs::path& d) { std::ofstream(d / "zavo.$$$", std::ios::binary) << " 1 \r\n"; }},
      {"a folder zavo.$$$ (Make Dir)",
       [](const fs::path& d) {
         fs::create_directory(d / "zavo.$$$");
         std::ofstream(d / "zavo.$$$" / "inside.txt") << "kept";
       }},
      {"zavo.$$$ a link to a user's file",
       [](const fs::path& d) {
         std::ofstream(d / "notes.txt") << "mine";
         fs::create_symlink("notes.txt", d / "zavo.$$$");
       }},
      {"ZAVO.$$$ in capitals, read-only",
       [](const fs::path& d) {
         std::ofstream(d / "ZAVO.$$$") << "mine";
         fs::permissions(d / "ZAVO.$$$", fs::perms::owner_read);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emptyFolder(dir);
    c.make(dir);
    writeFile("zavo.dat", "4 5");
    const auto before = snapshotBut(dir, {"zavo.dat"});
    ASSERT_EQ(testing::errorRaisedBy(reloadColourScheme), 0);
    EXPECT_EQ(readFile("zavo.dat"), " 4 \r\n 5 \r\n");
    ColourScheme = {12, 2};
    ASSERT_EQ(testing::errorRaisedBy([] { saveColourScheme(); }), 0);
    EXPECT_EQ(readFile("zavo.dat"), " 12 \r\n 2 \r\n");
    EXPECT_EQ(snapshotBut(dir, {"zavo.dat"}), before) << "only the colour file changed";
  }
}

TEST_F(ColourFileTest, ALinkedColourFileIsWrittenThroughTheLink) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    const char* link;    // zavo.dat's link text; "@" stands for the test's folder
    const char* second;  // a link the first one points to, or nullptr
    bool destinationExists;
  } cases[] = {
      {"relative, into a folder", "schemes/mine.dat", nullptr, true},
      {"absolute", "@/schemes/mine.dat", nullptr, true},
      {"a link to a link", "schemes/hop", "mine.dat", true},
      {"to a file not made yet", "schemes/mine.dat", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emptyFolder(dir);
    fs::create_directory(dir / "schemes");
    std::string link = c.link;
    if (link[0] == '@') link = dir.string() + link.substr(1);
    fs::create_symlink(link, dir / "zavo.dat");
    if (c.second) fs::create_symlink(c.second, dir / "schemes" / "hop");
    if (c.destinationExists) {
      writeFile("schemes/mine.dat", "4 5");
      ASSERT_EQ(testing::errorRaisedBy(reloadColourScheme), 0);
      EXPECT_EQ(readFile("schemes/mine.dat"), " 4 \r\n 5 \r\n");
    }
    const auto before = snapshotBut(dir, {"schemes/mine.dat"});
    ColourScheme = {12, 2};
    ASSERT_EQ(testing::errorRaisedBy([] { saveColourScheme(); }), 0);
    EXPECT_EQ(readFile("schemes/mine.dat"), " 12 \r\n 2 \r\n");
    EXPECT_TRUE(fs::is_symlink(dir / "zavo.dat"));
    EXPECT_EQ(snapshotBut(dir, {"schemes/mine.dat"}), before) << "the links stay as they were";
    ASSERT_EQ(testing::errorRaisedBy(reloadColourScheme), 0);
    EXPECT_EQ(ColourScheme.titleColour, 12);
  }
}

// A colour file that is a link out of the drives (an unpacked archive can hold one that points
// at a user's own file elsewhere) is neither read nor written: "Path not found", and a line on
// standard error that names it; the file it points to is as it was.
TEST_F(ColourFileTest, AColourFileLinkedOutOfTheDrivesIsRefused) {
  namespace fs = std::filesystem;
  const fs::path outside = dir.string() + "-outside";
  fs::create_directories(outside);
  { std::ofstream(outside / "profile") << "export PATH=/usr/bin\n"; }
  for (const bool absolute : {true, false}) {
    SCOPED_TRACE(absolute ? "absolute" : "relative");
    fs::remove(dir / "zavo.dat");
    fs::create_symlink(
        absolute ? outside / "profile" : fs::path("..") / outside.filename() / "profile",
        dir / "zavo.dat");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(testing::errorRaisedBy(reloadColourScheme), kPathNotFound);
    ColourScheme = {12, 2};
    EXPECT_EQ(testing::errorRaisedBy([] { saveColourScheme(); }), kPathNotFound);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("zavo.dat is a link that leads out of the drives"), std::string::npos)
        << said;
    std::ifstream in(outside / "profile");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "export PATH=/usr/bin\n");
    EXPECT_EQ(fs::directory_iterator(outside)->path().filename(), "profile");
  }
  fs::remove_all(outside);
}

// Makes the file refuse writing. A privileged test run writes through permissions, so there
// the file is marked immutable instead, where the file system can; false when neither works.
bool makeReadOnly(const std::filesystem::path& file) {
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  if (::access(file.c_str(), W_OK) != 0) return true;
  const int fd = ::open(file.c_str(), O_RDONLY);
  int flags = 0;
  const bool marked = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (fd >= 0) ::close(fd);
  return marked && ::access(file.c_str(), W_OK) != 0;
}

void makeWritable(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  int flags = 0;
  if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  if (fd >= 0) ::close(fd);
  std::filesystem::permissions(
      file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ColourFileTest, AReadOnlyColourFileIsRefusedAsAPlainWriteWouldBe) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    const char* file;
    bool linked;
  } cases[] = {
      {"the scheme unchanged", " 4 \r\n 5 \r\n", false},
      {"a rewrite that would change it", "4 5", false},
      {"behind a link", "4 5", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emptyFolder(dir);
    const fs::path file = dir / (c.linked ? "mine.dat" : "zavo.dat");
    writeFile(file.filename().string(), c.file);
    if (c.linked) fs::create_symlink("mine.dat", dir / "zavo.dat");
    if (!makeReadOnly(file)) {
      makeWritable(file);
      GTEST_SKIP() << "this run writes through read-only files and cannot mark one immutable";
    }
    const auto before = snapshot(dir);
    const int reloadError = testing::errorRaisedBy(reloadColourScheme);
    called = false;
    ColourScheme = {12, 2};
    const int saveError = testing::errorRaisedBy([] { saveColourScheme(noteCall); });
    const auto after = snapshot(dir);
    makeWritable(file);
    EXPECT_EQ(reloadError, kPermissionDenied);
    EXPECT_EQ(saveError, kPermissionDenied);
    EXPECT_FALSE(called) << "a refused save was confirmed";
    EXPECT_EQ(after, before) << "nothing changed, nothing left behind";
  }
}

// A reload that finds the file as the one before left it takes the scheme without reading the
// file again; whatever has happened to the file since shows as a reading would show it.
TEST_F(ColourFileTest, AReloadAfterTheFileStoodStillSeesEveryChange) {
  namespace fs = std::filesystem;
  constexpr int64_t kStood = 10'000'000'000;  // as if the file had stood ten seconds
  const struct {
    const char* name;
    std::function<void()> change;  // nullptr: the file is not touched
    int error;
    float title, background;
  } cases[] = {
      {"left alone", nullptr, 0, 4, 5},
      {"edited in place, as long as before", [this] { writeFile("zavo.dat", " 6 \r\n 7 \r\n"); }, 0,
       6, 7},
      {"replaced by another file",
       [this] {
         writeFile("other.dat", "8 9");
         fs::rename(dir / "other.dat", dir / "zavo.dat");
       },
       0, 8, 9},
      {"cut short", [this] { writeFile("zavo.dat", "4"); }, kInputPastEndOfFile, 4, 0},
      {"removed", [this] { fs::remove(dir / "zavo.dat"); }, kFileNotFound, 0, 0},
      {"made read-only", [this] { makeReadOnly(dir / "zavo.dat"); }, kPermissionDenied, 4, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emptyFolder(dir);
    writeFile("zavo.dat", " 4 \r\n 5 \r\n");
    ASSERT_EQ(testing::errorRaisedBy(reloadColourScheme), 0);
    ColourFileSeen.stamp.taken += kStood;
    if (c.change)
      testing::changeUntilTimesMove(dir / "zavo.dat", ColourFileSeen.stamp.changed, c.change);
    if (c.error == kPermissionDenied && ::access((dir / "zavo.dat").c_str(), W_OK) == 0) {
      makeWritable(dir / "zavo.dat");
      ADD_FAILURE() << "this run writes through read-only files and cannot mark one immutable";
      continue;
    }
    ColourScheme = {0, 0};
    EXPECT_EQ(testing::errorRaisedBy(reloadColourScheme), c.error);
    closeAllFiles();  // a reload that failed while reading leaves its channel open
    if (fs::exists(dir / "zavo.dat")) makeWritable(dir / "zavo.dat");
    if (c.error == 0 || c.error == kPermissionDenied) {
      EXPECT_EQ(ColourScheme.titleColour, c.title);
      EXPECT_EQ(ColourScheme.backgroundColour, c.background);
    }
  }

  // Not a change of the file, yet reading it would have met them.
  emptyFolder(dir);
  writeFile("zavo.dat", " 4 \r\n 5 \r\n");
  fs::create_directory(dir / "SUB");
  writeFile("SUB/zavo.dat", " 8 \r\n 9 \r\n");
  reloadColourScheme();
  ColourFileSeen.stamp.taken += kStood;
  openFile("zavo.dat", FileMode::input, 1);
  EXPECT_EQ(testing::errorRaisedBy(reloadColourScheme), kFileAlreadyOpen) << "channel 1 in use";
  closeAllFiles();
  changeDosFolder("SUB");
  reloadColourScheme();
  EXPECT_EQ(ColourScheme.titleColour, 8) << "the zavo.dat of the folder the program is in now";
  changeDosFolder("..");
}

// A folder the user may not write to, holding a zavo.dat the user may: no replacement can be
// made beside it, so the scheme is written in place, as a plain write would. Run in a child that
// gives up root, which ignores permissions.
TEST_F(ColourFileTest, AWritableColourFileInAReadOnlyFolderIsWrittenInPlace) {
  namespace fs = std::filesystem;
  char name[] = "/tmp/zavo-readonly-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const fs::path folder = name;
  { std::ofstream(folder / "zavo.dat", std::ios::binary) << "4\r\n5\r\n"; }  // needs rewriting
  ASSERT_EQ(::chmod((folder / "zavo.dat").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    mapDrive('C', folder);
    int error = testing::errorRaisedBy(reloadColourScheme);
    if (error == 0 && ColourScheme.titleColour != 4) error = 101;
    ColourScheme = {12, 2};
    if (error == 0) error = testing::errorRaisedBy([] { saveColourScheme(); });
    ::_exit(error);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(folder.c_str(), 0755);
  const auto after = snapshot(folder);
  fs::remove_all(folder);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the error number the child met";
  EXPECT_EQ(after, (std::map<std::string, std::string>{{"zavo.dat", "file  12 \r\n 2 \r\n"}}));
}

// Lowers the largest file this process may write: a write beyond it fails (EFBIG) after
// writing what fits, as on a disk that fills up in the middle of the write.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }

 private:
  rlimit previous_{};
  void (*previousSignal_)(int);
};

// What a failed rewrite must leave: the old file whole, nothing beside it, no confirmation.
void expectFailedRewritesKeepTheOldFile(const std::filesystem::path& folder, const std::string& old,
                                        int expectedError) {
  const auto before = snapshot(folder);
  EXPECT_EQ(testing::errorRaisedBy(reloadColourScheme), expectedError);
  EXPECT_EQ(snapshot(folder), before);
  called = false;
  ColourScheme = {12, 2};
  EXPECT_EQ(testing::errorRaisedBy([] { saveColourScheme(noteCall); }), expectedError);
  EXPECT_FALSE(called) << "a failed save was confirmed";
  EXPECT_EQ(snapshot(folder), before);
  std::ifstream in(folder / "zavo.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
}

TEST_F(ColourFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const struct {
    const char* name;
    rlim_t limit;
  } cases[] = {
      {"nothing can be written", 0},
      {"the write stops half way", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emptyFolder(dir);
    writeFile("zavo.dat", "4 5");
    FileSizeLimit limit(c.limit);
    expectFailedRewritesKeepTheOldFile(dir, "4 5", kDiskFull);
  }
}

TEST_F(ColourFileTest, AFullFileSystemLeavesTheOldFileWhole) {
  namespace fs = std::filesystem;
  const fs::path small = dir / "small";
  fs::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a small tmpfs needs privileges this run does not have";
  struct Unmount {
    fs::path dir, small;
    ~Unmount() {
      fs::current_path(dir);
      ::umount2(small.c_str(), MNT_DETACH);
    }
  } unmount{dir, small};
  std::ofstream(small / "zavo.dat", std::ios::binary) << "4 5";
  {
    // Everything that is left, taken by one file.
    const int fd = ::open((small / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  fs::current_path(small);
  resetDrives();
  expectFailedRewritesKeepTheOldFile(small, "4 5", kDiskFull);
}

// The same cases through the whole program, as a user meets them: start, Make Dir, the colour
// dialog, a later command.
class ColourFileDesktopTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    copySample("zavo.gif");
    copySample("zavo.dat");
    copySample("NOTES.TXT");
  }
  static size_t errorScreens(const std::string& t) {
    size_t n = 0;
    for (size_t at = t.find(kErrorScreen); at != std::string::npos;
         at = t.find(kErrorScreen, at + 1))
      ++n;
    return n;
  }
  static constexpr const char* kErrorScreen = "ZAVO Has Encountered An Error";
};

std::string keys(const std::string& key, int times) {
  std::string events;
  for (int i = 0; i < times; ++i) events += "key " + key + "\n";
  return events;
}

const std::string kStart = "wait 4000\n";
const std::string kMakeDirectory = "click 80 8\nclick 80 66\ntype zavo.$$$\nkey enter\n";
// Title 12, background 2.
const std::string kChangeColours = "click 15 8\nclick 50 67\n" + keys("right", 12) + "key enter\n" +
                                   keys("right", 2) + "key enter\n";
const std::string kViewNotes = "click 15 8\nclick 20 107\ntype NOTES.TXT\nkey enter\nkey esc\n";

TEST_F(ColourFileDesktopTest, StrayAndLinkedFilesNeverBreakTheDesktop) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    void (*make)(const fs::path& dir);
    std::string events;
    const char* schemeFile;  // where the new scheme lands
  } cases[] = {
      {"zavo.$$$ made with Make Dir", [](const fs::path&) {},
       kStart + kMakeDirectory + kChangeColours + kViewNotes, "zavo.dat"},
      {"a user's zavo.$$$",
       [](const fs::path& d) { std::ofstream(d / "zavo.$$$", std::ios::binary) << "mine"; },
       kStart + kChangeColours + kViewNotes, "zavo.dat"},
      {"zavo.dat a link",
       [](const fs::path& d) {
         fs::create_directory(d / "schemes");
         fs::rename(d / "zavo.dat", d / "schemes" / "mine.dat");
         fs::create_symlink("schemes/mine.dat", d / "zavo.dat");
       },
       kStart + kChangeColours + kViewNotes, "schemes/mine.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    emptyFolder(dir);
    copySample("zavo.gif");
    copySample("zavo.dat");
    copySample("NOTES.TXT");
    c.make(dir);
    const auto before = snapshotBut(dir, {c.schemeFile, "zavo.$$$"});
    const auto stray = snapshotBut(dir, {c.schemeFile});
    useEvents(c.events);
    EXPECT_EQ(runWholeProgram(), 2);
    EXPECT_EQ(errorScreens(transcript()), 0u) << transcript();
    EXPECT_EQ(StatusText, "You Viewed a File.");
    EXPECT_EQ(readFile(c.schemeFile), " 12 \r\n 2 \r\n");
    auto after = snapshotBut(dir, {c.schemeFile});
    if (c.events.find(kMakeDirectory) != std::string::npos) {
      EXPECT_EQ(after["zavo.$$$"], "folder");
      after.erase("zavo.$$$");
      EXPECT_EQ(after, before);
    } else {
      EXPECT_EQ(after, stray) << "nothing but the scheme changed";
    }
  }
}

TEST_F(ColourFileDesktopTest, AReadOnlyColourFileReachesTheErrorRecovery) {
  if (!makeReadOnly(dir / "zavo.dat")) {
    makeWritable(dir / "zavo.dat");
    GTEST_SKIP() << "this run writes through read-only files and cannot mark one immutable";
  }
  useEvents(kStart + "key a\nkey b\n");
  const int status = runWholeProgram();
  makeWritable(dir / "zavo.dat");
  // As with a plain write: the first window drawing fails, and so does the recovery's redraw.
  EXPECT_EQ(status, 1);
  const std::string t = transcript();
  EXPECT_EQ(errorScreens(t), 1u) << t;
  EXPECT_NE(t.find("\nPermission denied\nin module ZAVO at address "), std::string::npos) << t;
  std::ifstream sample(testing::sourceDir() / "samples" / "zavo.dat", std::ios::binary);
  EXPECT_EQ(readFile("zavo.dat"), std::string(std::istreambuf_iterator<char>(sample), {}));
}

TEST_F(ColourFileDesktopTest, AFailedSaveCostsOneErrorScreenAndKeepsTheOldScheme) {
  // The desktop still draws, since an unchanged scheme writes nothing; the dialog's save fails,
  // the recovery shows the old scheme, and a later command works.
  const std::string old = readFile("zavo.dat");
  useEvents(kStart + kChangeColours + "key a\n" + kViewNotes);
  int status;
  {
    FileSizeLimit limit(4);
    status = runWholeProgram();
  }
  EXPECT_EQ(status, 2);
  const std::string t = transcript();
  EXPECT_EQ(errorScreens(t), 1u) << t;
  EXPECT_EQ(t.find("New Color Scheme Confirmed"), std::string::npos) << t;
  EXPECT_EQ(StatusText, "You Viewed a File.");
  EXPECT_EQ(readFile("zavo.dat"), old);
  EXPECT_EQ(snapshot(dir).size(), 3u) << "nothing left beside the scheme";
  EXPECT_EQ(pixel(450, 110), 1) << "the old title colour";
  EXPECT_EQ(pixel(600, 400), 3) << "the old background";
}

}  // namespace
}  // namespace zavo
