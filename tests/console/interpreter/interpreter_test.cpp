// The built-in command interpreter on a temporary working folder, host programs, and COMSPEC.
#include "console/interpreter/interpreter.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/dos/dosnames.h"
#include "console/dos/dosnames_internal.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/input/watch.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

namespace fs = std::filesystem;
using testing::ProgramTest;

class InterpreterTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ::unsetenv("COMSPEC");
  }
  void TearDown() override {
    ::unsetenv("COMSPEC");
    ProgramTest::TearDown();
  }

  // What the console printed for one command line.
  std::string output(std::string_view line) {
    size_t before = transcript().size();
    EXPECT_EQ(run([&] { runCommand(line); }), -1);
    return transcript().substr(before);
  }

  // The same for a line that starts a host program: it has up to ten seconds of real time to
  // end before the events run out.
  std::string programOutput(std::string_view line) {
    useEvents("wait 10000\n");
    return output(line);
  }

  void writeProgram(const std::string& name, const std::string& script) {
    writeFile(name, script);
    ::chmod((dir / name).c_str(), 0755);
  }

  // Every name below the working folder, so that a stray file shows wherever it lands.
  bool anywhere(const std::string& name) const {
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.path().filename() == name) return true;
    return false;
  }
};

// The command lines the file commands build.
TEST_F(InterpreterTest, DeleteMakeDirectoryAndRenameLines) {
  writeFile("OLD.TXT", "x");
  writeFile("KEEP.TXT", "k");
  EXPECT_EQ(output("DEL old.txt"), "");
  EXPECT_FALSE(fileExists("OLD.TXT"));
  EXPECT_TRUE(fileExists("KEEP.TXT"));

  writeFile("ONE.BAK", "1");
  writeFile("two.bak", "2");
  EXPECT_EQ(output("DEL *.BAK"), "");
  EXPECT_FALSE(fileExists("ONE.BAK"));
  EXPECT_FALSE(fileExists("two.bak"));
  EXPECT_TRUE(fileExists("KEEP.TXT"));

  EXPECT_EQ(output("DEL "), "Required parameter missing\n");
  EXPECT_EQ(output("DEL NOPE.TXT"), "File not found\n");
  EXPECT_EQ(output("ERASE keep.txt"), "");
  EXPECT_FALSE(fileExists("KEEP.TXT"));

  EXPECT_EQ(output("MKDIR NEWDIR"), "");
  EXPECT_TRUE(fs::is_directory(dir / "NEWDIR"));
  EXPECT_EQ(output("MKDIR newdir"), "Unable to create directory\n");
  EXPECT_EQ(output("MD NEWDIR\\inner"), "");
  EXPECT_TRUE(fs::is_directory(dir / "NEWDIR" / "inner"));
  EXPECT_EQ(output("MKDIR NOPE\\inner"), "Unable to create directory\n");
  EXPECT_EQ(output("MKDIR "), "Required parameter missing\n");

  writeFile("A.TXT", "contents");
  EXPECT_EQ(output("RENAME A.TXT B.TXT"), "");
  EXPECT_FALSE(fileExists("A.TXT"));
  EXPECT_EQ(readFile("B.TXT"), "contents");
  writeFile("C.TXT", "c");
  EXPECT_EQ(output("RENAME b.txt c.txt"), "Duplicate file name or file not found\n");
  EXPECT_EQ(readFile("B.TXT"), "contents");
  EXPECT_EQ(output("RENAME nope.txt d.txt"), "Duplicate file name or file not found\n");
  EXPECT_EQ(output("RENAME B.TXT "), "Required parameter missing\n");
  EXPECT_EQ(output("REN b.txt b.txt"), "");  // a change of case only: allowed
  EXPECT_EQ(output("REN B.TXT sub\\b.txt"), "Invalid parameter\n");
}

TEST_F(InterpreterTest, RenameWithWildcards) {
  writeFile("ONE.TXT", "1");
  writeFile("two.txt", "2");
  writeFile("KEEP.DAT", "k");
  EXPECT_EQ(output("REN *.TXT *.BAK"), "");
  EXPECT_EQ(readFile("ONE.BAK"), "1");
  EXPECT_EQ(readFile("two.BAK"), "2");
  EXPECT_TRUE(fileExists("KEEP.DAT"));
  EXPECT_EQ(output("REN ?NE.BAK X??.OLD"), "");
  EXPECT_EQ(readFile("XNE.OLD"), "1");
  EXPECT_EQ(output("REN KEEP.* K*.D"), "");
  EXPECT_EQ(readFile("KEEP.D"), "k");
}

TEST_F(InterpreterTest, DeleteAndRemoveDirectoryKeepFolders) {
  fs::create_directories(dir / "SUB" / "INNER");
  writeFile("SUB/A.TXT", "a");
  writeFile("SUB/B", "b");
  // DEL of a folder deletes its files after a question; N keeps them.
  useEvents("type n\nkey enter\n");
  EXPECT_EQ(output("DEL sub"), "All files in directory will be deleted!\nAre you sure (Y/N)?n\n");
  EXPECT_TRUE(fileExists("SUB/A.TXT"));
  useEvents("type y\nkey enter\n");
  output("DEL SUB\\*.*");
  EXPECT_FALSE(fileExists("SUB/A.TXT"));
  EXPECT_FALSE(fileExists("SUB/B"));
  EXPECT_TRUE(fs::is_directory(dir / "SUB" / "INNER"));

  EXPECT_EQ(output("RD sub"), "Invalid path, not directory,\nor directory not empty\n");
  EXPECT_EQ(output("RMDIR sub\\inner"), "");
  EXPECT_FALSE(fs::exists(dir / "SUB" / "INNER"));
  EXPECT_EQ(output("RD \\"), "Invalid path, not directory,\nor directory not empty\n");
  changeDosFolder("sub");
  EXPECT_EQ(output("RD \\sub"), "Attempt to remove current directory - \\SUB\n");
  EXPECT_TRUE(fs::is_directory(dir / "SUB"));
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(InterpreterTest, DirTypeCopyCdEchoAndVer) {
  writeFile("NOTE.TXT",
            "one\r\ntwo\nthree\x1A"
            "hidden");
  fs::create_directory(dir / "DOCS");

  std::string listing = output("DIR");
  EXPECT_NE(listing.find(" Directory of C:\\\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("NOTE     TXT"), std::string::npos) << listing;
  EXPECT_NE(listing.find("DOCS         <DIR>"), std::string::npos) << listing;
  EXPECT_NE(listing.find("        2 file(s)             21 bytes\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" bytes free\n"), std::string::npos);
  EXPECT_EQ(output("DIR *.GIF").substr(listing.find(" Directory")),
            " Directory of C:\\\n\nFile not found\n");

  EXPECT_EQ(output("TYPE note.txt"), "one\ntwo\nthree");
  EXPECT_EQ(output("TYPE none.txt"), "File not found - NONE.TXT\n");

  EXPECT_EQ(output("COPY NOTE.TXT DOCS"), "        1 file(s) copied\n");
  EXPECT_EQ(readFile("DOCS/NOTE.TXT"), readFile("NOTE.TXT"));
  EXPECT_EQ(output("COPY note.txt NOTE.TXT"),
            "File cannot be copied onto itself\n        0 file(s) copied\n");
  EXPECT_EQ(output("COPY *.txt *.BAK"), "NOTE.TXT\n        1 file(s) copied\n");
  EXPECT_EQ(readFile("NOTE.BAK"), readFile("NOTE.TXT"));
  EXPECT_EQ(output("COPY NONE.TXT X.TXT"), "File not found - NONE.TXT\n        0 file(s) copied\n");

  // A CD lasts as long as its interpreter: to the next line at the prompt, not past EXIT.
  useEvents(
      "type CD docs\nkey enter\ntype cd\nkey enter\ntype CD nowhere\nkey enter\n"
      "type CD..\nkey enter\ntype cd\nkey enter\ntype CD docs\nkey enter\n"
      "type exit\nkey enter\n");
  const size_t before = transcript().size();
  EXPECT_EQ(run(runInteractiveShell), -1);
  EXPECT_EQ(transcript().substr(before),
            "C:\\>CD docs\n\nC:\\DOCS>cd\nC:\\DOCS\n\nC:\\DOCS>CD nowhere\n"
            "Invalid directory\n\nC:\\DOCS>CD..\n\nC:\\>cd\nC:\\\n\n"
            "C:\\>CD docs\n\nC:\\DOCS>exit\n");
  EXPECT_EQ(currentDosFolder(), "C:\\");
  EXPECT_EQ(output("CD docs"), "");
  EXPECT_EQ(currentDosFolder(), "C:\\");
  EXPECT_EQ(output("CD Q:\\"), "Invalid drive specification\n");

  EXPECT_EQ(output("ECHO hello,  world"), "hello,  world\n");
  EXPECT_EQ(output("ECHO."), "\n");
  EXPECT_EQ(output("echo"), "ECHO is on\n");
  EXPECT_EQ(output("VER"), "\nZAVO DOS Version 1.4\n\n");
}

// One wildcard rule for every command that searches: a "*" takes the rest of its part, so
// whatever follows it there is ignored, and the host's hidden names are passed over.
TEST_F(InterpreterTest, StarTakesTheRestOfItsPartInEveryCommand) {
  const std::vector<std::string> matching = {"A.TXT", "AB.TXT", "AXYZ.TXT", "a-long-name.txt"};
  const std::vector<std::string> others = {"B.TXT", "XAB.TXT", "AB.DAT", ".ahidden.txt"};
  auto writeAll = [&] {
    for (const auto& name : matching) writeFile(name, name);
    for (const auto& name : others) writeFile(name, name);
  };
  writeAll();
  fs::create_directory(dir / "SUB");

  std::string listing = output("DIR A*B.TXT");
  for (const auto& name : matching) {
    SCOPED_TRACE(name);
    EXPECT_NE(listing.find(name == "a-long-name.txt" ? name : name.substr(0, name.find('.'))),
              std::string::npos)
        << listing;
  }
  EXPECT_NE(listing.find("        4 file(s)"), std::string::npos) << listing;

  EXPECT_EQ(output("COPY A*B.TXT SUB"),
            "A.TXT\nA-LONG-NAME.TXT\nAB.TXT\nAXYZ.TXT\n        4 file(s) copied\n");
  for (const auto& name : matching) EXPECT_TRUE(fileExists("SUB/" + name)) << name;
  for (const auto& name : others) EXPECT_FALSE(fileExists("SUB/" + name)) << name;

  EXPECT_EQ(output("REN SUB\\A*B.TXT *Q.OLD"), "");
  EXPECT_TRUE(fileExists("SUB/AXYZ.OLD"));
  EXPECT_TRUE(fileExists("SUB/a-long-name.OLD"));

  EXPECT_EQ(output("DEL A*B.TXT"), "");
  for (const auto& name : matching) EXPECT_FALSE(fileExists(name)) << name;
  for (const auto& name : others) EXPECT_TRUE(fileExists(name)) << name;

  // "*X.*" is "*.*", so DEL asks first.
  useEvents("type n\nkey enter\n");
  EXPECT_EQ(output("DEL *X.*"), "All files in directory will be deleted!\nAre you sure (Y/N)?n\n");
  EXPECT_TRUE(fileExists("B.TXT"));

  // DEL *.* keeps what DIR does not show; a name spelled out still reaches it.
  useEvents("type y\nkey enter\n");
  output("DEL *.*");
  EXPECT_TRUE(fileExists(".ahidden.txt"));
  EXPECT_FALSE(fileExists("B.TXT"));
  EXPECT_EQ(output("DEL .ahidden.txt"), "");
  EXPECT_FALSE(fileExists(".ahidden.txt"));
}

// "NOTES.TXT\" asks for a folder by that name: no command may take the file for it.
TEST_F(InterpreterTest, TrailingSeparatorOnAFileNameFindsNoFile) {
  writeFile("NOTES.TXT", "notes");
  fs::create_directory(dir / "SUB");
  writeFile("SUB/IN.TXT", "in");
  EXPECT_EQ(output("TYPE NOTES.TXT\\"), "File not found - NOTES.TXT\\\n");
  EXPECT_EQ(output("COPY notes.txt\\ SUB"),
            "File not found - NOTES.TXT\\\n        0 file(s) copied\n");
  EXPECT_EQ(output("COPY NOTES.TXT NEW.TXT\\"), "Path not found\n");
  EXPECT_FALSE(fileExists("NEW.TXT"));
  EXPECT_EQ(output("REN NOTES.TXT\\ OTHER.TXT"), "Duplicate file name or file not found\n");
  EXPECT_EQ(output("DIR NOTES.TXT\\"), "File not found\n");
  EXPECT_EQ(output("DEL NOTES.TXT\\"), "File not found\n");
  EXPECT_EQ(readFile("NOTES.TXT"), "notes");
  EXPECT_FALSE(fileExists("OTHER.TXT"));
  // A folder's own trailing separator is still the folder.
  EXPECT_EQ(output("COPY NOTES.TXT SUB\\"), "        1 file(s) copied\n");
  EXPECT_EQ(readFile("SUB/NOTES.TXT"), "notes");
  EXPECT_NE(output("DIR SUB\\").find("IN       TXT"), std::string::npos);

  EXPECT_EQ(testing::errorRaisedBy([&] { openFile("NOTES.TXT\\", FileMode::input, 1); }),
            kFileNotFound);
  EXPECT_EQ(testing::errorRaisedBy([&] { openFile("new.txt\\", FileMode::output, 1); }),
            kFileNotFound);
  EXPECT_FALSE(fileExists("new.txt"));
}

// TYPE and COPY use the file channels, so a file that a channel holds is guarded as it is for
// every other command, and each failure gets DOS's words for it.
TEST_F(InterpreterTest, TypeAndCopyGoThroughTheFileChannels) {
  writeFile("NOTE.TXT", "note\r\n");
  writeFile("HELD.TXT", "held");
  writeFile("PIC.BIN", std::string("GIF\x1A\0tail", 9));
  openFile("HELD.TXT", FileMode::input, 1);

  EXPECT_EQ(output("COPY NOTE.TXT HELD.TXT"), "Access denied\n        0 file(s) copied\n");
  EXPECT_EQ(readFile("HELD.TXT"), "held");
  EXPECT_EQ(output("DEL HELD.TXT"), "Access denied\n");
  EXPECT_EQ(output("TYPE HELD.TXT"), "held") << "reading a held file is allowed";
  EXPECT_EQ(output("COPY HELD.TXT H2.TXT"), "        1 file(s) copied\n");
  EXPECT_EQ(readFile("H2.TXT"), "held");
  closeFile(1);
  EXPECT_EQ(output("COPY NOTE.TXT HELD.TXT"), "        1 file(s) copied\n");
  EXPECT_EQ(readFile("HELD.TXT"), "note\r\n");

  // TYPE ends at the Ctrl-Z of a text; COPY takes every byte.
  EXPECT_EQ(output("COPY PIC.BIN PIC2.BIN"), "        1 file(s) copied\n");
  EXPECT_EQ(readFile("PIC2.BIN"), readFile("PIC.BIN"));
  EXPECT_EQ(output("TYPE PIC.BIN"), "GIF");

  fs::create_directory(dir / "SUB");
  EXPECT_EQ(output("TYPE SUB"), "Access denied\n");
  EXPECT_EQ(output("TYPE NOPE\\X.TXT"), "Path not found\n");
  EXPECT_EQ(output("COPY NOTE.TXT NOPE\\X.TXT"), "Path not found\n");

  // A target that cannot be written whole is removed, as DOS removes it.
  // A file size limit makes the write fail as a full disk does (EFBIG), in this process only.
  auto* previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  writeFile("BIG.DAT", std::string(200000, 'b'));
  rlimit small = saved;
  small.rlim_cur = 65536;
  ::setrlimit(RLIMIT_FSIZE, &small);
  std::string full = output("COPY BIG.DAT COPY.DAT");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(full, "Insufficient disk space\n        0 file(s) copied\n");
  EXPECT_FALSE(fileExists("COPY.DAT"));
  EXPECT_EQ(readFile("BIG.DAT").size(), 200000u);
}

// DIR lists names in the order DOS users know, keeps its columns for any name, and does not
// show the host's hidden files.
TEST_F(InterpreterTest, DirSortsWithoutCaseKeepsItsColumnsAndHidesDotFiles) {
  writeFile("b.txt", "bb");
  writeFile("A.TXT", "a");
  writeFile("C.txt", "ccc");
  writeFile("a-b.txt", "ab");
  writeFile("a very long name.text", "long");
  writeFile(".hidden", "secret");
  fs::create_directory(dir / "Docs");

  std::string listing = output("DIR");
  std::vector<std::string> lines;
  for (size_t at = 0; at < listing.size();) {
    size_t end = listing.find('\n', at);
    lines.push_back(listing.substr(at, end - at));
    at = end + 1;
  }
  // After the blank line, the volume, the folder and a blank line: one line an entry.
  ASSERT_GE(lines.size(), 10u) << listing;
  const std::vector<std::string> names = {"A        TXT", "A VERY L TEX", "A-B      TXT",
                                          "B        TXT", "C        TXT", "DOCS        "};
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& line = lines[4 + i];
    SCOPED_TRACE(line);
    EXPECT_EQ(line.substr(0, 12), names[i]);
    // The size ends in column 26 (or <DIR> starts in 14), the date starts in 28 and the time
    // ends in 43, for every name.
    ASSERT_GE(line.size(), 43u);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[25])) ||
                line.substr(13, 5) == "<DIR>");
    EXPECT_EQ(line[29], '-');
    EXPECT_EQ(line[32], '-');
    EXPECT_TRUE(line[42] == 'a' || line[42] == 'p');
  }
  EXPECT_EQ(lines[5].substr(43), " a very long name.text");
  EXPECT_EQ(lines[4].size(), 43u) << "a DOS name is written once";
  EXPECT_EQ(listing.find("HIDDEN"), std::string::npos) << listing;
  EXPECT_NE(listing.find("        6 file(s)             12 bytes\n"), std::string::npos) << listing;
  EXPECT_NE(output("DIR .hidden").find(".HIDDEN"), std::string::npos) << "spelled out";
}

// "A:" alone switches the drive that names without one are on, until the interpreter ends.
TEST_F(InterpreterTest, DriveLineSwitchesTheCurrentDriveForTheInterpretersLifetime) {
  fs::create_directories(dir / "floppy" / "DATA");
  writeFile("floppy/DISK.TXT", "on the disk");
  writeFile("HOME.TXT", "at home");
  mapDrive('A', dir / "floppy");
  useEvents(
      "type a:\nkey enter\ntype type disk.txt\nkey enter\ntype cd data\nkey enter\n"
      "type q:\nkey enter\ntype copy \\disk.txt\nkey enter\ntype c:\nkey enter\n"
      "type type home.txt\nkey enter\ntype A:  \nkey enter\ntype exit\nkey enter\n");
  ASSERT_EQ(run(runInteractiveShell), -1);
  EXPECT_EQ(transcript(),
            "C:\\>a:\n\nA:\\>type disk.txt\non the disk\nA:\\>cd data\n\nA:\\DATA>q:\n"
            "Invalid drive specification\n\nA:\\DATA>copy \\disk.txt\n        1 file(s) copied\n\n"
            "A:\\DATA>c:\n\nC:\\>type home.txt\nat home\nC:\\>A:  \n\nA:\\DATA>exit\n");
  EXPECT_EQ(readFile("floppy/DATA/DISK.TXT"), "on the disk");
  EXPECT_EQ(currentDrive(), 'C');
  EXPECT_EQ(resolveDosName("home.txt"), dir / "HOME.TXT");
  EXPECT_EQ(output("A:"), "");
  EXPECT_EQ(currentDrive(), 'C') << "a single command line is an interpreter of its own";
  EXPECT_EQ(output("B:"), "Invalid drive specification\n");
}

// A name with a character that no DOS name holds gets each command's own answer.
TEST_F(InterpreterTest, RefusedCharactersGetEachCommandsAnswer) {
  writeFile("NOTE.TXT", "n");
  const struct {
    const char* line;
    const char* printed;
  } cases[] = {
      {"DEL A[B.TXT", "File not found\n"},
      {"DEL A*\\B.TXT", "Invalid path\n"},
      {"DIR A]B.TXT", "File not found\n"},
      {"DIR A?\\*.*", "Invalid path\n"},
      {"TYPE A[B.TXT", "Invalid filename or file not found\n"},
      {"TYPE X\"Y\\B.TXT", "Invalid path\n"},
      {"COPY A[B.TXT X.TXT", "Invalid filename or file not found\n"},
      {"COPY NOTE.TXT X[Y.TXT", "Invalid filename\n"},
      {"COPY NOTE.TXT A*\\X.TXT", "Invalid path\n"},
      {"REN A[B.TXT X.TXT", "Duplicate file name or file not found\n"},
      {"REN NOTE.TXT X[Y.TXT", "Invalid filename\n"},
      {"MD A[B", "Unable to create directory\n"},
      {"RD A[B", "Invalid path, not directory,\nor directory not empty\n"},
      {"CD A[B", "Invalid directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(output(c.line), c.printed);
  }
  EXPECT_EQ(readFile("NOTE.TXT"), "n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Whatever a typed name holds, it only ever names a file: nothing reaches a host shell.
TEST_F(InterpreterTest, InjectionAttemptsAreOnlyNames) {
  struct {
    const char* line;
    const char* printed;
  } const cases[] = {
      {"DEL a.txt & rm -rf x", "Too many parameters - &\n"},
      {"DEL a.txt;touch pwned", "Too many parameters - touch\n"},
      {"DEL $(touch pwned)", "Too many parameters - pwned)\n"},
      {"DEL `touch pwned`", "Too many parameters - pwned`\n"},
      {"MKDIR x && touch pwned", "Too many parameters - &&\n"},
      {"RENAME a.txt b.txt | touch pwned", "Too many parameters - |\n"},
      {"TYPE a.txt;rm x", "Too many parameters - rm\n"},
      {"a.txt & rm -rf x", "Bad command or file name\n"},
      {"$(touch pwned)", "Bad command or file name\n"},
      {"`touch pwned`", "Bad command or file name\n"},
      {"ECHO hi; touch pwned", "hi; touch pwned\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fs::create_directories(dir / "x");
    writeFile("x/keep", "k");
    writeFile("a.txt", "a");
    EXPECT_EQ(output(c.line), c.printed);
    EXPECT_TRUE(fileExists("a.txt"));
    EXPECT_TRUE(fileExists("x/keep"));
    EXPECT_FALSE(anywhere("pwned"));
  }

  // One word with shell syntax in it is one file name, taken literally.
  EXPECT_EQ(output("MKDIR $(touch_pwned)"), "");
  EXPECT_TRUE(fs::is_directory(dir / "$(touch_pwned)"));
  EXPECT_EQ(output("REN a.txt `touch_pwned`&x"), "");
  EXPECT_EQ(readFile("`touch_pwned`&x"), "a");
  EXPECT_EQ(output("DEL `touch_pwned`&x"), "");
  EXPECT_FALSE(fileExists("`touch_pwned`&x"));
  EXPECT_FALSE(anywhere("touch_pwned"));
  EXPECT_TRUE(fileExists("x/keep"));

  // A host program gets the words as its arguments, unread by any shell.
  writeProgram("args.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\necho\n");
  EXPECT_EQ(programOutput("./args.sh $(touch pwned) `id` a;b &"),
            "[$(touch][pwned)][`id`][a;b][&]\n");
  EXPECT_FALSE(anywhere("pwned"));
}

// A host command line is split as a DOS program's C runtime split its command tail: blanks
// separate, double quotes group, \" is a quote; no shell reads it.
TEST_F(InterpreterTest, QuotesGroupTheWordsOfAHostCommandLine) {
  writeProgram("args.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\necho\n");
  struct {
    const char* line;
    const char* received;
  } const cases[] = {
      {R"(./args.sh "a b" c)", "[a b][c]\n"},
      {R"(./args.sh  a	  b )", "[a][b]\n"},
      {R"(./args.sh "" x)", "[][x]\n"},
      {R"(./args.sh a"b c"d)", "[ab cd]\n"},
      {R"(./args.sh \"a b\")", R"(["a][b"])"
                               "\n"},
      {R"(./args.sh "say \"hi\" now")", R"([say "hi" now])"
                                        "\n"},
      {R"(./args.sh C:\DIR\ x\y)", R"([C:\DIR\][x\y])"
                                   "\n"},
      {R"(./args.sh "open)", "[open]\n"},
      {R"(./args.sh '$HOME' "*" ;|&)", "['$HOME'][*][;|&]\n"},
      {R"("./args.sh" one)", "[one]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(programOutput(c.line), c.received);
  }
  // What a user types first of all.
  EXPECT_EQ(programOutput(R"x(python3 -c "print(6*7)")x"), "42\n");
  EXPECT_EQ(programOutput(R"(printf [%s]\n "a b" c)"), "[a b]\n[c]\n");
}

// A link in the working folder that leads elsewhere is no way out of the drives: every command
// answers as for a path that is not there, and nothing outside is read, written or removed.
TEST_F(InterpreterTest, LinksOutOfTheDrivesLeadNowhere) {
  const fs::path outside = dir.string() + "-outside";
  auto outsideListing = [&] {
    std::string listing;
    for (const auto& entry : fs::recursive_directory_iterator(outside))
      listing += entry.path().lexically_relative(outside).string() + "=" +
                 (entry.is_regular_file() ? std::to_string(fs::file_size(entry.path())) : "") + " ";
    return listing;
  };
  struct {
    const char* line;
    const char* printed;
  } const cases[] = {
      {"TYPE lnk\\secret.txt", "Path not found\n"},
      {"TYPE victim.txt", "Path not found\n"},
      {"COPY lnk\\*.txt", "Path not found\n"},
      {"COPY here.txt lnk", "File creation error\n        0 file(s) copied\n"},
      {"COPY here.txt victim.txt", "File creation error\n        0 file(s) copied\n"},
      {"MD lnk\\new", "Unable to create directory\n"},
      {"REN lnk\\secret.txt gone.txt", "Path not found\n"},
      {"DEL lnk\\*.txt", "Path not found\n"},
      {"RD lnk\\sub", "Invalid path, not directory,\nor directory not empty\n"},
      {"CD lnk", "Invalid directory\n"},
      {"REN victim.txt moved.txt", ""},  // the link itself, as DEL takes it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove_all(outside);
    fs::create_directories(outside / "docs" / "sub");
    { std::ofstream(outside / "docs" / "secret.txt") << "secret"; }
    { std::ofstream(outside / "victim.txt") << "victim"; }
    const std::string before = outsideListing();
    fs::remove(dir / "lnk");
    fs::remove(dir / "victim.txt");
    fs::create_directory_symlink(outside / "docs", dir / "lnk");
    fs::create_symlink(outside / "victim.txt", dir / "victim.txt");
    writeFile("here.txt", "here");
    EXPECT_EQ(output(c.line), c.printed);
    EXPECT_EQ(outsideListing(), before);
    EXPECT_EQ(currentDosFolder(), "C:\\");
  }
  fs::remove_all(outside);
}

// A backend with no host to start programs on (the web page's): every line that is not a
// built-in command is a bad command, even one naming a program that is there, and COMSPEC
// names nothing.
TEST_F(InterpreterTest, WithoutAHostOnlyBuiltInCommandsRun) {
  struct NoHost : HeadlessBackend {
    bool runsHostPrograms() const override { return false; }
  } noHost;
  setBackend(&noHost);
  writeProgram("here.sh", "#!/bin/sh\necho ran\n");
  EXPECT_EQ(output("seq 3"), "Bad command or file name\n");
  EXPECT_EQ(output(".\\here.sh"), "Bad command or file name\n");
  EXPECT_EQ(output("ECHO built in"), "built in\n");
  ::setenv("COMSPEC", "/bin/sh", 1);
  EXPECT_EQ(testing::errorRaisedBy([] { runCommand("echo x"); }), kIllegalFunctionCall);
  setBackend(nullptr);
}

TEST_F(InterpreterTest, HostProgramOutputReachesTheConsole) {
  EXPECT_EQ(programOutput("seq 3"), "1\n2\n3\n");
  EXPECT_EQ(programOutput("SEQ 2"), "1\n2\n");  // found without regard to case
  EXPECT_EQ(output("no-such-program-zavo now"), "Bad command or file name\n");
  writeProgram("both.sh", "#!/bin/sh\necho out\necho err >&2\nprintf 'a\\tb\\r\\n'\n");
  EXPECT_EQ(output("both.sh"), "Bad command or file name\n");  // no search of the current folder
  // Both outputs on the terminal; the transcript has the bytes as printed, each line end the
  // terminal's CR LF as "\n".
  EXPECT_EQ(programOutput("  .\\BOTH.SH"), "out\nerr\na\tb\r\n");
  // The terminal is its input: typed lines, the echo of the line discipline, Ctrl+D to end.
  useEvents("type one line\nkey enter\nkey ctrl+d\nwait 10000\n");
  size_t before = transcript().size();
  EXPECT_EQ(run([] { runCommand("cat"); }), -1);
  EXPECT_EQ(transcript().substr(before), "one line\none line\n");
  // It is a terminal of the text grid's size, and says which.
  writeProgram("size.sh", "#!/bin/sh\nstty size\necho \"$TERM\"\ntest -t 0 && echo tty\n");
  EXPECT_EQ(programOutput(".\\size.sh"), "30 80\nxterm-256color\ntty\n");
  // A program runs in the working folder of C:.
  fs::create_directory(dir / "SUB");
  writeFile("SUB/HERE.TXT", "h");
  changeDosFolder("SUB");
  EXPECT_EQ(programOutput("ls"), "HERE.TXT\n");
}

// At the prompt the text on the screen is chosen as over a program: a drag, a double click's
// word; the next key takes the selection away, and the line typed is not changed by any of it.
TEST_F(InterpreterTest, TextIsSelectedAtThePrompt) {
  useEvents(
      "type ECHO copy me\nkey enter\n"
      "move 4 24\ndown left\nmove 30 24\nmove 52 24\nup left\nshot selected.png\n"
      "type exit\nkey enter\n");
  EXPECT_EQ(run(runInteractiveShell), -1);
  EXPECT_EQ(backend().copiedText(), "copy me");
  EXPECT_EQ(pixel(0, 16), 0) << "the key took the selection away";
  EXPECT_EQ(transcript(), "C:\\>ECHO copy me\ncopy me\n\nC:\\>exit\n");

  useEvents("click 44 8\nclick 44 8\ntype exit\nkey enter\n");
  EXPECT_EQ(run(runInteractiveShell), -1);
  EXPECT_EQ(backend().copiedText(), "ECHO");
}

TEST_F(InterpreterTest, InteractiveShellPromptsUntilExit) {
  useEvents(
      "type md sub\nkey enter\n"
      "key enter\n"
      "type cd sub\nkey enter\n"
      "type bogus\nkey enter\n"
      "type EXIT\nkey enter\n");
  EXPECT_EQ(run(runInteractiveShell), -1);
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
  EXPECT_EQ(transcript(),
            "C:\\>md sub\n\nC:\\>\nC:\\>cd sub\n\nC:\\SUB>bogus\nBad command or file name\n\n"
            "C:\\SUB>EXIT\n");

  // The CD ends with the shell, as a child interpreter's would: the desktop goes on reading
  // its colour file from the working folder.
  EXPECT_EQ(currentDosFolder(), "C:\\");
  EXPECT_EQ(fs::current_path(), dir);
  output("CD sub");
  EXPECT_EQ(currentDosFolder(), "C:\\");

  // An empty command line is the interactive shell.
  useEvents("type ver\nkey enter\ntype exit\nkey enter\n");
  EXPECT_EQ(run([] { runCommand("  "); }), -1);
  EXPECT_NE(transcript().find("C:\\>ver\n\nZAVO DOS Version 1.4\n\n\nC:\\>exit\n"),
            std::string::npos);
  EXPECT_EQ(output("EXIT"), "");
}

// Keys typed while a program runs that it never reads are the interpreter's afterwards, as
// they would be on a PC (in its keyboard buffer) or on a terminal (in its input queue).
TEST_F(InterpreterTest, KeysAProgramLeavesUnreadGoToTheInterpreter) {
  writeProgram("half.sh", "#!/bin/sh\nread first\necho \"took $first\"\nsleep 0.3\n");
  useEvents(
      "type .\\half.sh\nkey enter\nwait 100\ntype one\nkey enter\ntype ver\nkey enter\n"
      "type exit\nkey enter\nwait 5000\n");
  EXPECT_EQ(run(runInteractiveShell), -1) << transcript();
  EXPECT_NE(transcript().find("took one\n"), std::string::npos) << transcript();
  EXPECT_NE(transcript().find("C:\\>ver\n\nZAVO DOS Version 1.4"), std::string::npos)
      << transcript();

  // Typed ahead of a quick program that reads nothing.
  useEvents("type seq 2\nkey enter\ntype ver\nkey enter\ntype exit\nkey enter\nwait 5000\n");
  const size_t before = transcript().size();
  EXPECT_EQ(run(runInteractiveShell), -1) << transcript();
  EXPECT_NE(transcript().find("ZAVO DOS Version 1.4", before), std::string::npos) << transcript();
}

// The terminal's answers to a program's questions are the program's alone: left unread when it
// ends, they are dropped, and the keys typed ahead among them still reach the interpreter.
TEST_F(InterpreterTest, AnswersAProgramNeverReadsAreDropped) {
  writeFile("ask.txt", "\x1bP$qr\x1b\\\x1b[6n\x1b[c");
  useEvents(
      "type cat ask.txt\nkey enter\nwait 500\ntype ver\nkey enter\ntype exit\nkey enter\n"
      "wait 5000\n");
  EXPECT_EQ(run(runInteractiveShell), -1) << transcript();
  EXPECT_NE(transcript().find("C:\\>ver\n\nZAVO DOS Version 1.4"), std::string::npos)
      << transcript();
  EXPECT_EQ(transcript().find("Bad command"), std::string::npos) << transcript();

  // Keys typed after the questions, before the program ends, in raw mode and in lines.
  for (const char* mode : {"", "stty raw\n"}) {
    SCOPED_TRACE(mode);
    writeProgram("ask.sh", std::string("#!/bin/sh\n") + mode +
                               "printf '\\033P$qr\\033\\\\\\033[6n'\nsleep 0.5\n"
                               "printf '\\033[6n'\nsleep 0.3\n");
    useEvents(
        "type .\\ask.sh\nkey enter\nwait 200\ntype ve\nwait 400\ntype r\nkey enter\n"
        "type exit\nkey enter\nwait 5000\n");
    const size_t before = transcript().size();
    EXPECT_EQ(run(runInteractiveShell), -1) << transcript();
    EXPECT_NE(transcript().find("C:\\>ver\n\nZAVO DOS Version 1.4", before), std::string::npos)
        << transcript().substr(before);
    EXPECT_EQ(transcript().find("Bad command", before), std::string::npos)
        << transcript().substr(before);
  }
}

// A paste reaches a program as the text that was copied (UTF-8, not the PC's characters),
// without the control characters but tab and line end, in brackets when the program asked: a
// pasted picture of a control code types no control key, so it cannot end the brackets early.
TEST_F(InterpreterTest, APasteReachesAProgramAsTextAndTypesNoControlKey) {
  const std::string pasted = "\xc3\xa9\xe4\xb8\xad\xe2\x86\x90[201~\xc2\xa7ok\xe2\x99\xaa\t\r";
  const std::string sent = "\x1b[200~" + pasted + "\x1b[201~";
  writeProgram("take.sh", "#!/bin/sh\nstty raw -echo\nprintf '\\033[?2004h'\ndd bs=1 count=" +
                              std::to_string(sent.size()) + " of=got.bin 2>/dev/null\n");
  useEvents(
      "wait 500\npaste \xc3\xa9\xe4\xb8\xad\xe2\x86\x90\\x1b[201~\xc2\xa7ok\xe2\x99\xaa"
      "\\x07\\x9b\\xc2\\x9b\\t\\n\nwait 5000\n");
  EXPECT_EQ(run([] { runCommand(".\\take.sh"); }), -1);
  EXPECT_EQ(readFile("got.bin"), sent);

  // An interactive shell: the paste stays on its line, and Ctrl+C takes it back.
  useEvents(
      "wait 1500\npaste echo see this \xe2\x86\x90[201~\xc2\xa7touch PWNED\xe2\x99\xaa\n"
      "wait 1000\nkey ctrl+c\nwait 300\ntype exit\nkey enter\nwait 5000\n");
  EXPECT_EQ(run([] { runCommand("bash --norc --noprofile -i"); }), -1);
  EXPECT_FALSE(fileExists("PWNED")) << transcript();
}

// A paste longer than what waits for a program at most goes in as the program reads it: all of
// it arrives, however slowly it is read.
TEST_F(InterpreterTest, APasteOfAnyLengthReachesAProgramWhole) {
  std::string text;
  for (int n = 0; n < 31000; ++n) text += "line " + std::to_string(n % 10) + "\n";
  // It starts reading only after a second, when all of it would long have been typed.
  writeProgram("slow.sh",
               "#!/bin/sh\nstty raw -echo\nsleep 1\ntimeout --foreground 6 dd bs=1000 count=" +
                   std::to_string(text.size() / 1000) +
                   " iflag=fullblock of=got.txt 2>/dev/null\n");
  std::string line;
  for (char c : text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
  useEvents("wait 300\npaste " + line + "\nwait 8000\n");
  EXPECT_EQ(run([] { runCommand(".\\slow.sh"); }), -1);
  std::string expected = text;
  std::replace(expected.begin(), expected.end(), '\n', '\r');
  EXPECT_EQ(readFile("got.txt").size(), expected.size());
  EXPECT_TRUE(readFile("got.txt") == expected);
}

// A key handed back to the interpreter reached the keyboard buffer once: a recording that heard
// it twice would replay "ver" typed ahead of a program as "er" and "vexit".
TEST_F(InterpreterTest, KeysHandedBackAreHeardOnce) {
  static std::string heard;
  heard.clear();
  Watch.key = [](std::string_view key) { heard += key; };
  useEvents("type seq 2\nkey enter\ntype ver\nkey enter\ntype exit\nkey enter\nwait 5000\n");
  EXPECT_EQ(run(runInteractiveShell), -1) << transcript();
  Watch = {};
  EXPECT_EQ(heard, "seq 2\rver\rexit\r");
  EXPECT_NE(transcript().find("ZAVO DOS Version 1.4"), std::string::npos) << transcript();
}

// What a program leaves running in the background, however it hides from the terminal's
// hang-up, ends with it and is reaped (a zombie would still answer kill 0); a child of the
// process that is not a host program's is left alone.
TEST_F(InterpreterTest, WhatAProgramLeavesRunningEndsWithIt) {
  pid_t mine = -1;
  char sleepName[] = "sleep", thirty[] = "30";
  char* sleepArguments[] = {sleepName, thirty, nullptr};
  ASSERT_EQ(::posix_spawnp(&mine, "sleep", nullptr, nullptr, sleepArguments, environ), 0);
  writeProgram("leave.sh",
               "#!/bin/sh\n"
               "sh -c 'trap \"\" HUP INT TERM; echo $$ >ignorer.pid; exec sleep 60' &\n"
               "setsid sh -c 'echo $$ >session.pid; exec sleep 60' &\n"
               "nohup sh -c 'echo $$ >nohup.pid; exec sleep 60' >/dev/null 2>&1 &\n"
               "until [ -s ignorer.pid ] && [ -s session.pid ] && [ -s nohup.pid ]; do\n"
               "  sleep 0.01\n"
               "done\n"
               "echo left\n");
  EXPECT_EQ(programOutput(".\\leave.sh"), "left\n");
  for (const char* name : {"ignorer.pid", "session.pid", "nohup.pid"}) {
    const pid_t left = std::atoi(readFile(name).c_str());
    ASSERT_GT(left, 1) << name;
    EXPECT_NE(::kill(left, 0), 0) << name << ": " << left << " is still there";
    ::kill(left, SIGKILL);  // not to outlive a failed test
  }
  EXPECT_EQ(::kill(mine, 0), 0) << "a child that was not the program's was ended";
  EXPECT_EQ(::waitpid(mine, nullptr, WNOHANG), 0)
      << "a child that was not the program's was reaped";
  ::kill(mine, SIGKILL);
  ::waitpid(mine, nullptr, 0);
}

// A chain that keeps a step ahead of every kill: each one ignores TERM and HUP, starts the
// next and ends at once. It ends with the program all the same, none of it left running.
TEST_F(InterpreterTest, AChainThatKeepsStartingItselfEndsWithTheProgram) {
  writeProgram("chain.sh",
               "#!/bin/sh\n"
               "trap '' HUP TERM\n"
               "[ -e chain.stop ] && exit 0\n"
               "echo $$ >>chain.pids\n"
               "./chain.sh &\n");
  writeProgram(
      "leave.sh",
      "#!/bin/sh\n"
      "./chain.sh &\n"
      "until [ -s chain.pids ] && [ \"$(wc -l <chain.pids)\" -ge 20 ]; do sleep 0.01; done\n"
      "echo left\n");
  EXPECT_EQ(programOutput(".\\leave.sh"), "left\n");
  const std::string pids = readFile("chain.pids");
  ::usleep(300'000);
  EXPECT_EQ(readFile("chain.pids").size(), pids.size()) << "the chain went on";
  const size_t lastLine = pids.rfind('\n', pids.size() - 2);
  const pid_t last = std::atoi(pids.c_str() + (lastLine == std::string::npos ? 0 : lastLine + 1));
  ASSERT_GT(last, 1);
  EXPECT_NE(::kill(last, 0), 0) << last << " is still there";
  writeFile("chain.stop", "");  // not to outlive a failed test
}

TEST_F(InterpreterTest, ComspecRunsTheLineWithSlashC) {
  writeProgram("shell.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\necho\n");
  ::setenv("COMSPEC", (dir / "shell.sh").c_str(), 1);
  EXPECT_EQ(programOutput("DEL a.txt & b"), "[/C][DEL a.txt & b]\n");

  // The interpreter COMSPEC names runs on the terminal too, and reads what is typed there.
  writeProgram("talk.sh", "#!/bin/sh\necho ready\nread line\necho \"got $line\"\n");
  ::setenv("COMSPEC", (dir / "talk.sh").c_str(), 1);
  useEvents("wait 500\ntype hello there\nkey enter\nwait 10000\n");
  EXPECT_EQ(run(runInteractiveShell), -1);
  EXPECT_NE(transcript().find("ready\nhello there\ngot hello there\n"), std::string::npos)
      << transcript();

  ::setenv("COMSPEC", (dir / "missing.com").c_str(), 1);
  EXPECT_EQ(testing::errorRaisedBy([&] { runCommand("DEL x"); }), kIllegalFunctionCall)
      << "a missing interpreter started";
}

}  // namespace
}  // namespace zavo
