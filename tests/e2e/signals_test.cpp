// The built zavo ended by a signal while it runs headless: the end it makes is its own (the exit
// status 128 + the signal, the recording and the transcript complete, every host program and
// what it started ended), not the one the system would make.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/zavo_command.h"

namespace zavo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// From start-up to the Command Prompt.
constexpr char kOpenPrompt[] = "wait 4000\nclick 15 8\nwait 500\nclick 20 27\nwait 500\n";

class SignalCommand : public ZavoCommand {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ZavoCommand::TearDown();
  }

  // Starts zavo in the test's folder and does not wait for it.
  void start(const std::vector<std::string>& options) {
    std::vector<std::string> words = {ZAVO_EXE};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      // The signals as a shell leaves them for a command it starts, whatever ran the test.
      for (int signal = 1; signal <= SIGRTMAX; ++signal) std::signal(signal, SIG_DFL);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      const int in = ::open("/dev/null", O_RDONLY);
      const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(outFd, 1);
      ::dup2(errFd, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }

  // Looks every 20 ms until the condition holds; false after 60 s, or once zavo has ended.
  bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!condition()) {
      if (Clock::now() > deadline || ::waitpid(pid_, nullptr, WNOHANG) != 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Sends the signal and waits for zavo to end: its raw wait status, and how long it took.
  int stopWith(int signal, double& seconds) {
    const auto sent = Clock::now();
    ::kill(pid_, signal);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    seconds = std::chrono::duration<double>(Clock::now() - sent).count();
    return status;
  }

  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  static std::string lastLine(const std::string& text) {
    std::string line, last;
    std::istringstream lines(text);
    while (std::getline(lines, line))
      if (!line.empty()) last = line;
    return last;
  }

  // A long session at the Command Prompt, until it has echoed 300 lines.
  void startLongSession() {
    std::string events = kOpenPrompt;
    for (int line = 1; line <= 100000; ++line)
      events += "type echo line " + std::to_string(line) + "\nkey enter\n";
    if (!fileExists("long.events")) writeFile("long.events", events);
    for (const char* name : {"session.events", "session.txt", "replay.txt"}) fs::remove(dir / name);
    start({"--headless", "--dir", "work", "--events", "long.events", "--record", "session.events",
           "--transcript", "session.txt"});
    ASSERT_TRUE(waitUntil([&] {
      return readFile("session.txt").find("\nline 300\n") != std::string::npos;
    })) << readFile("stderr.txt");
  }

  pid_t pid_ = -1;
};

// Stopped part way by each signal, the session's recording ends with the poll the session ended
// at and replays the very transcript the session wrote.
TEST_F(SignalCommand, EachStopSignalEndsTheSessionWithItsFilesComplete) {
  for (const int signal :
       {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPWR, SIGRTMIN + 2}) {
    SCOPED_TRACE(strsignal(signal));
    fs::remove_all(dir / "replay");
    fs::create_directory(dir / "replay");
    for (const char* name : {"zavo.gif", "zavo.dat"})
      fs::copy_file(dir / "work" / name, dir / "replay" / name);
    ASSERT_NO_FATAL_FAILURE(startLongSession());
    double seconds = 0;
    const int status = stopWith(signal, seconds);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by zavo";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << readFile("stderr.txt");
    EXPECT_LT(seconds, 5.0);
    const std::string recording = readFile("session.events");
    const std::string transcript = readFile("session.txt");
    EXPECT_TRUE(lastLine(recording).starts_with("poll ")) << lastLine(recording);
    EXPECT_LT(count(transcript, "\nline "), 100000u) << "the signal came after the last line";
    ASSERT_EQ(
        zavo("--headless --dir replay --events session.events --transcript replay.txt", {}, false),
        2)
        << readFile("stderr.txt");
    EXPECT_EQ(readFile("replay.txt"), transcript);
  }
}

// A transcript into a pipe whose reader has gone, and a film past the host's limit of a file's
// size: the write fails rather than the process, and the run ends as for any output that could
// not be written, with status 3 and a line naming it.
TEST_F(SignalCommand, ABrokenPipeOrAFileSizeLimitIsAnOutputThatCouldNotBeWritten) {
  std::string events = kOpenPrompt;
  for (int line = 1; line <= 300; ++line)
    events += "type echo line " + std::to_string(line) + "\nkey enter\n";
  writeFile("lines.events", events);
  const std::string zavoCommand =
      std::string("'") + ZAVO_EXE + "' --headless --dir work --events lines.events";
  const struct {
    const char* what;
    std::string command;
    const char* named;
  } cases[] = {
      {"a transcript into a pipe closed early",
       zavoCommand +
           " --transcript /dev/stdout 2>stderr.txt | head -c 100 >/dev/null; exit ${PIPESTATUS[0]}",
       "transcript /dev/stdout"},
      {"a GIF film past ulimit -f",
       "ulimit -f 16; " + zavoCommand + " --video film.gif 2>stderr.txt", "video film.gif"},
      {"a Matroska film past ulimit -f",
       "ulimit -f 16; " + zavoCommand + " --video film.mkv 2>stderr.txt", "video film.mkv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The signals as a shell leaves them for a command it starts, whatever ran the test.
    writeFile("run.sh", "trap - PIPE XFSZ\n" + c.command + "\n");
    const int status = std::system(("cd '" + dir.string() + "' && bash run.sh </dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << readFile("stderr.txt");
    EXPECT_NE(readFile("stderr.txt").find(std::string("the ") + c.named + " could not be written"),
              std::string::npos)
        << readFile("stderr.txt");
  }
}

// A kill that cannot be caught still leaves a recording written line by line: every Enter whose
// echo reached the transcript is in it, and it ends with a whole line.
TEST_F(SignalCommand, AKilledSessionLeavesEveryInputItTook) {
  ASSERT_NO_FATAL_FAILURE(startLongSession());
  double seconds = 0;
  const int status = stopWith(SIGKILL, seconds);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string recording = readFile("session.events");
  const std::string transcript = readFile("session.txt");
  ASSERT_FALSE(recording.empty());
  EXPECT_EQ(recording.back(), '\n');
  EXPECT_GE(count(recording, "\nkey enter\n"), count(transcript, "\nline "));
}

// A host program that ignores every stop signal, with a child that does too and one in a
// session of its own: a TERM to zavo ends them all, the stubborn ones killed after the grace.
TEST_F(SignalCommand, TermEndsAHostProgramThatIgnoresItAndWhatItStarted) {
  writeFile("work/stubborn.sh",
            "#!/bin/sh\n"
            "trap '' HUP INT TERM\n"
            "sh -c 'echo $$ >child.pid; exec sleep 60' &\n"
            "setsid sh -c 'echo $$ >session.pid; exec sleep 60' &\n"
            "echo $$ >program.pid\n"
            "sleep 60\n");
  ::chmod((dir / "work" / "stubborn.sh").c_str(), 0755);
  writeFile("stubborn.events",
            std::string(kOpenPrompt) + "type ./stubborn.sh\nkey enter\nwait 120000\n");
  start({"--headless", "--dir", "work", "--events", "stubborn.events"});
  const std::vector<std::string> pidFiles = {"work/program.pid", "work/child.pid",
                                             "work/session.pid"};
  ASSERT_TRUE(waitUntil([&] {
    for (const std::string& name : pidFiles)
      if (!fileExists(name) || readFile(name).empty()) return false;
    return true;
  })) << readFile("stderr.txt");
  double seconds = 0;
  const int status = stopWith(SIGTERM, seconds);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by zavo";
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << readFile("stderr.txt");
  EXPECT_LT(seconds, 4.0) << "the grace is a second";
  for (const std::string& name : pidFiles) {
    const pid_t left = std::atoi(readFile(name).c_str());
    ASSERT_GT(left, 1) << name;
    EXPECT_NE(::kill(left, 0), 0) << name << ": " << left << " outlived zavo";
    ::kill(left, SIGKILL);  // not to outlive a failed test
  }
}

}  // namespace
}  // namespace zavo
