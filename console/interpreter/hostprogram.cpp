// Host programs for the command interpreter. A program is started with posix_spawn on the path
// found here, so its arguments reach it exactly as split, with no host shell to read them.
// Its standard output and standard error share one pipe, read as the program writes.
#include "console/interpreter/hostprogram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console/backend.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/dosnames.h"
#include "console/error.h"
#include "console/input/keyboard.h"

namespace zavo {

namespace fs = std::filesystem;

namespace {

// How long a conversing program may stay silent before it is taken to wait for a line.
constexpr int kQuietMilliseconds = 150;
// How often a silent program is checked for its end.
constexpr int kCheckMilliseconds = 50;

bool isProgramFile(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lower;
}

void closeDescriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A started program. Leaving the scope early (the run ended while it ran) kills and reaps
// it, so no program outlives the interpreter's call unseen.
struct Child {
  pid_t pid = -1;
  int output = -1;  // read end of its standard output and error
  int input = -1;   // our end of its standard input, when it takes typed lines
  bool ended = false;

  ~Child() {
    if (!ended) {
      ::kill(pid, SIGKILL);
      reap(true);
    }
    closeDescriptor(output);
    closeDescriptor(input);
  }

  bool reap(bool wait) {
    if (ended) return true;
    int status = 0;
    pid_t done;
    do {
      done = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == pid || done < 0) ended = true;
    return ended;
  }

  // What is still in the pipe once the program has ended (a program it left behind may hold
  // the pipe open, so this does not wait for the pipe's end).
  void drainOutput() {
    if (output < 0) return;
    ::fcntl(output, F_SETFL, ::fcntl(output, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    for (;;) {
      ssize_t got = ::read(output, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      showHostText(std::string_view(buffer, size_t(got)));
    }
    closeDescriptor(output);
  }
};

// Shows the program's output as it comes. Returns true once the program has ended; with
// `untilQuiet`, returns false as soon as a running program has been silent for a while.
bool pumpOutput(Child& child, bool untilQuiet) {
  char buffer[4096];
  for (;;) {
    if (child.output < 0) {
      if (!untilQuiet) return child.reap(true);
      // The pipe's end comes a moment before the program's: give it that moment before
      // taking it to wait for a line with its output closed.
      for (int waited = 0; waited < kQuietMilliseconds; waited += 5) {
        if (child.reap(false)) return true;
        ::poll(nullptr, 0, 5);
      }
      return false;
    }
    pollfd ready{child.output, POLLIN, 0};
    int count = ::poll(&ready, 1, untilQuiet ? kQuietMilliseconds : kCheckMilliseconds);
    if (count < 0 && errno == EINTR) continue;
    if (count > 0) {
      ssize_t got = ::read(child.output, buffer, sizeof buffer);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got > 0) {
        showHostText(std::string_view(buffer, size_t(got)));
        backend().present();
      } else {
        closeDescriptor(child.output);
      }
      continue;
    }
    if (child.reap(false)) {
      child.drainOutput();
      backend().present();
      return true;
    }
    if (untilQuiet) return false;
  }
}

void sendLine(Child& child, const std::string& line) {
  std::string_view rest = line;
  while (!rest.empty()) {
    ssize_t sent = ::send(child.input, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;  // the program no longer reads: its end shows at the next pump
    rest.remove_prefix(size_t(sent));
  }
}

}  // namespace

std::optional<fs::path> findHostProgram(std::string_view name) {
  if (name.empty() || !backend().runsHostPrograms()) return std::nullopt;
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    try {
      fs::path path = resolveDosName(name);
      if (isProgramFile(path)) return path;
    } catch (const RuntimeError&) {
    }
    return std::nullopt;
  }
  const char* searchPath = std::getenv("PATH");
  const std::string folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
  for (const std::string& candidate : {std::string(name), lowerCase(name)}) {
    size_t start = 0;
    for (;;) {
      size_t stop = folders.find(':', start);
      std::string folder = folders.substr(start, stop == std::string::npos ? stop : stop - start);
      // An empty entry is the current folder, as for a shell.
      fs::path path = fs::path(folder.empty() ? "." : folder) / candidate;
      if (isProgramFile(path)) return path;
      if (stop == std::string::npos) break;
      start = stop + 1;
    }
  }
  return std::nullopt;
}

std::optional<fs::path> findCommandInterpreter(std::string_view comspec) {
  if (!backend().runsHostPrograms()) return std::nullopt;
  if (!comspec.empty() && comspec.front() == '/') {
    fs::path path(comspec);
    if (isProgramFile(path)) return path;
    return std::nullopt;
  }
  return findHostProgram(comspec);
}

int runHostProgram(const fs::path& program, const std::vector<std::string>& arguments,
                   ProgramInput input) {
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return errno;
  int feed[2] = {-1, -1};
  // A socket rather than a pipe for the typed lines: a send to a program that has gone
  // raises no SIGPIPE.
  if (input == ProgramInput::typedLines &&
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, feed) != 0) {
    int error = errno;
    ::close(output[0]);
    ::close(output[1]);
    return error;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input == ProgramInput::typedLines)
    posix_spawn_file_actions_adddup2(&actions, feed[1], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, output[1], 2);

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  Child child;
  int failed = ::posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  if (feed[1] >= 0) ::close(feed[1]);
  child.output = output[0];
  child.input = feed[0];
  if (failed) {
    child.ended = true;
    return failed;
  }

  if (input == ProgramInput::none) {
    pumpOutput(child, false);
    return 0;
  }
  while (!pumpOutput(child, true)) sendLine(child, readConsoleLine() + "\n");
  return 0;
}

void showHostText(std::string_view bytes) {
  std::string run;
  for (char c : bytes) {
    if (c == '\r') continue;
    if (c == '\n') {
      printLine(run);
      run.clear();
    } else if (c == '\t') {
      printText(run);
      run.clear();
      int column = Vga.cursorColumn;
      printText(std::string(size_t(8 - (column - 1) % 8), ' '));
    } else {
      run += c;
    }
  }
  printText(run);
}

}  // namespace zavo
