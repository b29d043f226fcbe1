// DOS names on the host: wildcards, name resolution, drives and deleteFiles.
#include "console/dos/dosnames.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "console/dos/dosnames_internal.h"
#include "console/dos/files.h"
#include "console/dos/safefile.h"
#include "console/error.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

namespace fs = std::filesystem;
using testing::ProgramTest;

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(Wildcards, MatchAsDosDoes) {
  const WildcardCase cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.bak", "OLD.BAK", true},
      {"*.BAK", "two.bak", true},
      {"*.BAK", "OLD.BAKE", false},
      {"*.BAK", "BAK", false},
      {"*", "README", true},
      {"*", "READ.ME", false},
      {"README", "readme", true},
      {"README", "README.TXT", false},
      {"?.TXT", "A.TXT", true},
      {"?.TXT", "AB.TXT", false},
      {"??.TXT", "A.TXT", true},
      {"A*.TXT", "ABC.TXT", true},
      {"A*.TXT", "BAC.TXT", false},
      {"*C.TXT", "ABC.TXT", true},
      {"*.T?T", "X.TXT", true},
      {"*.T?T", "X.TT", false},
      {"*.?", "X.A", true},
      {"*.?", "X.AB", false},
      {"DATA.*", "DATA", true},
      {"DATA.*", "DATA.GIF", true},
      {"DATA.*", "DATAX.GIF", false},
      {"a.txt&rm", "A.TXT&RM", true},
      // Whatever follows a "*" in its part is ignored: "A*B.TXT" is "A*.TXT".
      {"A*B.TXT", "AB.TXT", true},
      {"A*B.TXT", "A.TXT", true},
      {"A*B.TXT", "AXY.TXT", true},
      {"A*B.TXT", "XAB.TXT", false},
      {"A*B.TXT", "AB.DAT", false},
      {"*C.TXT", "ABD.TXT", true},
      {"A*C*E", "ABCDE", true},
      {"A*C*E", "ABCDF", true},
      {"A*C*E", "XBCDE", false},
      {"A*C*E", "ABCDE.X", false},
      {"*.T*X", "X.TOO", true},
      {"*.T*X", "X.T", true},
      {"*.T*X", "X.DAT", false},
      {"A*?.TXT", "A.TXT", true},
      {"*X.*", "ANY.GIF", true},
      // "?" takes one character, or the padding after the end of the name's part only.
      {"AB??.TXT", "AB.TXT", true},
      {"A?C.TXT", "AC.TXT", false},
      {"??.TXT", "ABC.TXT", false},
      {"*.??", "X", true},
      {"?", "AB", false},
      // Host names longer than DOS's fields.
      {"*.TXT", "a long name.txt", true},
      {"LONG*.*", "longfilename.text", true},
      {"*.TXT", "notes.text", false},
      {"NOTES.T*", "notes.text", true},
      // Hidden host names: only a pattern that spells their dot out matches them.
      {"*.*", ".profile", false},
      {"*", ".profile", false},
      {"????????.???", ".x", false},
      {".*", ".profile", true},
      {".PROFILE", ".profile", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
  };
  for (const WildcardCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.matches);
  }
}

class DosNamesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    fs::create_directories(dir / "Sub" / "Deeper");
    fs::create_directories(dir / "floppy");
    writeFile("Readme.TXT", "r");
    writeFile("Sub/Inner.dat", "i");
  }

  static int errorOf(std::string_view name) {
    return testing::errorRaisedBy([&] { resolveDosName(name); });
  }
};

struct NameCase {
  const char* dosName;
  const char* hostName;  // below the working folder
};

TEST_F(DosNamesTest, NamesResolveWithoutRegardToCase) {
  mapDrive('A', dir / "floppy");
  const NameCase cases[] = {
      {"readme.txt", "Readme.TXT"},
      {"README.TXT", "Readme.TXT"},
      {"SUB\\INNER.DAT", "Sub/Inner.dat"},
      {"sub/inner.dat", "Sub/Inner.dat"},
      {"C:\\SUB\\inner.DAT", "Sub/Inner.dat"},
      {"c:readme.txt", "Readme.TXT"},
      {"\\README.TXT", "Readme.TXT"},
      {"sub\\deeper\\..\\inner.dat", "Sub/Inner.dat"},
      {"..\\..\\readme.txt", "Readme.TXT"},  // ".." never climbs out of the drive
      {"\\..\\sub\\..\\readme.txt", "Readme.TXT"},
      {"New.Txt", "New.Txt"},  // a name that does not exist keeps its case
      {"sub\\NEW.TXT", "Sub/NEW.TXT"},
      {"a:\\disk.txt", "floppy/disk.txt"},
      {"A:DISK.TXT", "floppy/disk.txt"},
  };
  writeFile("floppy/disk.txt", "d");
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.dosName);
    EXPECT_EQ(resolveDosName(c.dosName), dir / c.hostName);
  }
}

// A folder whose entries take many reads of the folder: a match in any of them is found, and
// of two names that differ only in case the byte-wise smaller one is taken.
TEST_F(DosNamesTest, LargeFolderIsSearchedToItsEnd) {
  fs::create_directory(dir / "big");
  for (int i = 0; i < 3000; ++i)
    writeFile("big/File-with-a-long-name-" + std::to_string(i) + ".Dat", "");
  writeFile("big/Zz.TXT", "");
  writeFile("big/zZ.txt", "");
  // The folder lists its entries in an order of its own: ask for names spread over all of them.
  for (int i = 0; i < 3000; i += 97) {
    const std::string number = std::to_string(i);
    EXPECT_EQ(resolveDosName("BIG\\FILE-WITH-A-LONG-NAME-" + number + ".DAT"),
              dir / "big" / ("File-with-a-long-name-" + number + ".Dat"));
  }
  EXPECT_EQ(resolveDosName("big\\ZZ.TXT"), dir / "big" / "Zz.TXT");
  EXPECT_EQ(resolveDosName("big\\missing.txt"), dir / "big" / "missing.txt");
}

TEST_F(DosNamesTest, BadNamesAndDrives) {
  struct {
    const char* dosName;
    int error;
  } const cases[] = {
      {"", kBadFileName},
      {"C:", kBadFileName},
      {"a?b.txt", kBadFileName},
      {"a*.txt", kBadFileName},
      {"a|b", kBadFileName},
      {"a\"b", kBadFileName},
      {"1:x.txt", kBadFileName},
      {"NOPE\\x.txt", kPathNotFound},
      {"README.TXT\\x", kPathNotFound},  // a file is no folder
      {"A:X.TXT", kDiskNotReady},
      {"q:\\x", kDiskNotReady},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dosName);
    EXPECT_EQ(errorOf(c.dosName), c.error);
  }
}

TEST_F(DosNamesTest, CurrentFolderInDosForm) {
  EXPECT_EQ(currentDosFolder(), "C:\\");
  changeDosFolder("sub\\deeper");
  EXPECT_EQ(currentDosFolder(), "C:\\SUB\\DEEPER");
  EXPECT_EQ(fs::current_path(), dir / "Sub" / "Deeper");
  EXPECT_EQ(resolveDosName("..\\INNER.DAT"), dir / "Sub" / "Inner.dat");
  EXPECT_EQ(resolveDosName("\\readme.txt"), dir / "Readme.TXT");
  changeDosFolder("..\\..\\..");
  EXPECT_EQ(currentDosFolder(), "C:\\");

  mapDrive('A', dir / "floppy");
  EXPECT_EQ(dosFolderText('a'), "A:\\");
  EXPECT_THROW(dosFolderText('B'), RuntimeError);

  // A mapped C: is the working folder, host programs' included.
  mapDrive('c', dir / "Sub");
  EXPECT_EQ(resolveDosName("inner.dat"), dir / "Sub" / "Inner.dat");
  EXPECT_EQ(resolveDosName("\\..\\inner.dat"), dir / "Sub" / "Inner.dat");
  EXPECT_EQ(fs::current_path(), dir / "Sub");
}

TEST_F(DosNamesTest, DeleteFilesMatchesFilesOnly) {
  writeFile("ONE.BAK", "1");
  writeFile("two.Bak", "2");
  writeFile("THREE.TXT", "3");
  fs::create_directory(dir / "FOLDER.BAK");
  deleteFiles("*.bak");
  EXPECT_FALSE(fileExists("ONE.BAK"));
  EXPECT_FALSE(fileExists("two.Bak"));
  EXPECT_TRUE(fileExists("THREE.TXT"));
  EXPECT_TRUE(fs::is_directory(dir / "FOLDER.BAK"));  // folders are never deleted

  EXPECT_EQ(testing::errorRaisedBy([&] { deleteFiles("*.bak"); }), kFileNotFound)
      << "no error for no match";

  deleteFiles("sub\\*.*");
  EXPECT_FALSE(fileExists("Sub/Inner.dat"));
  EXPECT_TRUE(fs::is_directory(dir / "Sub" / "Deeper"));
  EXPECT_TRUE(fileExists("Readme.TXT"));
}

// A link is followed only while it stays inside a mapped drive: a shared folder holding a link
// to elsewhere must not let a command or a script read, write or delete what lies there.
TEST_F(DosNamesTest, LinksAreFollowedOnlyInsideTheDrives) {
  const fs::path outside = dir.string() + "-outside";
  fs::create_directories(outside / "docs");
  { std::ofstream(outside / "docs" / "secret.txt") << "secret"; }
  { std::ofstream(outside / "victim.txt") << "victim"; }
  mapDrive('A', dir / "floppy");
  writeFile("floppy/disk.txt", "disk");
  fs::create_directory_symlink(outside / "docs", dir / "out");
  fs::create_symlink(outside / "victim.txt", dir / "victim.txt");
  fs::create_symlink(outside / "new.txt", dir / "new.txt");  // names nothing yet
  fs::create_symlink("../" + dir.filename().string() + "-outside/victim.txt", dir / "rel.txt");
  fs::create_symlink("loop1", dir / "loop2");
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_directory_symlink(dir / "Sub", dir / "in");
  fs::create_symlink(dir / "floppy" / "disk.txt", dir / "disk.txt");  // into drive A:
  fs::create_symlink(dir / "in", dir / "in2");                        // a chain that stays

  const struct {
    const char* what;
    std::function<void()> act;
    int error;
  } cases[] = {
      {"folder link out", [] { resolveDosName("out\\secret.txt"); }, kPathNotFound},
      {"file link out, read", [] { openFile("victim.txt", FileMode::input, 1); }, kPathNotFound},
      {"file link out, write", [] { openFile("VICTIM.TXT", FileMode::output, 1); }, kPathNotFound},
      {"link out to a new name", [] { openFile("new.txt", FileMode::output, 1); }, kPathNotFound},
      {"relative link out", [] { openFile("rel.txt", FileMode::binary, 1); }, kPathNotFound},
      {"link loop", [] { openFile("loop1", FileMode::input, 1); }, kPathNotFound},
      {"replace through a link out", [] { replaceFileContent("victim.txt", "x"); }, kPathNotFound},
      {"delete in a folder link out", [] { deleteFiles("out\\*.txt"); }, kPathNotFound},
      {"change to a folder link out", [] { changeDosFolder("out"); }, kPathNotFound},
      {"folder link inside", [] { resolveDosName("in\\inner.dat"); }, 0},
      {"a chain that stays inside", [] { resolveDosName("in2\\Deeper"); }, 0},
      {"file link into another drive", [] { openFile("disk.txt", FileMode::input, 1); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(testing::errorRaisedBy(c.act), c.error);
    closeAllFiles();
  }
  auto hostText = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(hostText(outside / "victim.txt"), "victim");
  EXPECT_EQ(hostText(outside / "docs" / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(outside / "new.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "victim.txt"));
  fs::remove_all(outside);
}

}  // namespace
}  // namespace zavo
