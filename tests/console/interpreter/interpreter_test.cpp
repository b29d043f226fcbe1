// The built-in command interpreter on a temporary working folder, host programs, and COMSPEC.
#include "console/interpreter/interpreter.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/dos/dosnames.h"
#include "console/dos/dosnames_internal.h"
#include "console/error.h"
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
  EXPECT_EQ(output("./args.sh $(touch pwned) `id` a;b &"), "[$(touch][pwned)][`id`][a;b][&]\n");
  EXPECT_FALSE(anywhere("pwned"));
}

TEST_F(InterpreterTest, HostProgramOutputReachesTheConsole) {
  EXPECT_EQ(output("seq 3"), "1\n2\n3\n");
  EXPECT_EQ(output("SEQ 2"), "1\n2\n");  // found without regard to case
  EXPECT_EQ(output("no-such-program-zavo now"), "Bad command or file name\n");
  writeProgram("both.sh", "#!/bin/sh\necho out\necho err >&2\nprintf 'a\\tb\\r\\n'\n");
  EXPECT_EQ(output("both.sh"), "Bad command or file name\n");  // no search of the current folder
  EXPECT_EQ(output("  .\\BOTH.SH"), "out\nerr\na       b\n");
  // A program that reads its input finds it empty instead of waiting.
  EXPECT_EQ(output("cat"), "");
  // A program runs in the working folder of C:.
  fs::create_directory(dir / "SUB");
  writeFile("SUB/HERE.TXT", "h");
  changeDosFolder("SUB");
  EXPECT_EQ(output("ls"), "HERE.TXT\n");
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

TEST_F(InterpreterTest, ComspecRunsTheLineWithSlashC) {
  writeProgram("shell.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\necho\n");
  ::setenv("COMSPEC", (dir / "shell.sh").c_str(), 1);
  EXPECT_EQ(output("DEL a.txt & b"), "[/C][DEL a.txt & b]\n");

  writeProgram("talk.sh", "#!/bin/sh\necho ready\nread line\necho \"got $line\"\n");
  ::setenv("COMSPEC", (dir / "talk.sh").c_str(), 1);
  useEvents("type hello there\nkey enter\n");
  EXPECT_EQ(run(runInteractiveShell), -1);
  // The prompt "ready" may show before or after the typed line, as the program is quick.
  EXPECT_NE(transcript().find("ready\n"), std::string::npos);
  EXPECT_NE(transcript().find("hello there\ngot hello there\n"), std::string::npos) << transcript();

  ::setenv("COMSPEC", (dir / "missing.com").c_str(), 1);
  EXPECT_EQ(testing::errorRaisedBy([&] { runCommand("DEL x"); }), kIllegalFunctionCall)
      << "a missing interpreter started";
}

}  // namespace
}  // namespace zavo
