// The zavo command run on events files in a test's working folder.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/harness.h"

namespace zavo {

class ZavoCommand : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::filesystem::create_directory(dir / "work");
    for (const char* name : {"zavo.gif", "zavo.dat"}) {
      std::filesystem::copy_file(testing::sourceDir() / "samples" / name, dir / "work" / name);
    }
  }

  // Runs zavo with these options (and --dir work when asked); gives the exit status.
  int zavo(const std::string& options, const std::string& events = {}, bool inWork = true) {
    std::string command = wrapper + "'" + ZAVO_EXE + "' " + options;
    if (!events.empty()) {
      writeFile("events.txt", events);
      command += " --events events.txt";
    }
    if (inWork) command += " --dir work";
    // Named in full: a wrapper may leave the command in another folder, or in none.
    command += " >'" + (dir / "stdout.txt").string() + "' 2>'" + (dir / "stderr.txt").string() +
               "' </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Put before the command (a timeout, an environment).
  std::string wrapper;
};

}  // namespace zavo
