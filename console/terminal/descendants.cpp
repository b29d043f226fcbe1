#include "console/terminal/descendants.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace zavo {

namespace {

// How often the processes are looked at again while they end, and how long after the kill one
// that does not go is waited for (one in the middle of a disk's I/O) before it is left.
constexpr int kLookMilliseconds = 5;
constexpr double kAfterKillSeconds = 2.0;
// Deeper than any real tree of processes: a guard against a table read while it changed.
constexpr int kDeepestLine = 4096;

struct ProcessLine {
  pid_t pid;
  pid_t parent;
  char state;  // 'Z' for one that has ended and waits to be reaped
};

double secondsNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool hasChildren() {
  siginfo_t info{};
  return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// "pid (name) state ppid ...": the name may hold blanks and brackets, so the fields after it
// are read from its last ')'.
bool readProcessLine(const char* pidText, ProcessLine& line) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%s/stat", pidText);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[256];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  const char* nameEnd = std::strrchr(text, ')');
  int parent = 0;
  char state = 0;
  if (!nameEnd || std::sscanf(nameEnd + 1, " %c %d", &state, &parent) != 2) return false;
  line = {pid_t(std::atoi(pidText)), pid_t(parent), state};
  return true;
}

std::vector<ProcessLine> processTable() {
  std::vector<ProcessLine> table;
  DIR* folder = ::opendir("/proc");
  if (!folder) return table;
  while (const dirent* entry = ::readdir(folder)) {
    ProcessLine line{};
    if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9' && readProcessLine(entry->d_name, line))
      table.push_back(line);
  }
  ::closedir(folder);
  return table;
}

// The processes whose line of parents reaches zavo through one of its children not kept.
std::vector<ProcessLine> descendants(const std::vector<pid_t>& keep) {
  const std::vector<ProcessLine> table = processTable();
  std::unordered_map<pid_t, pid_t> parentOf;
  for (const ProcessLine& line : table) parentOf[line.pid] = line.parent;
  const pid_t self = ::getpid();
  std::vector<ProcessLine> below;
  for (const ProcessLine& line : table) {
    pid_t at = line.pid;
    for (int depth = 0; depth < kDeepestLine && at > 1 && at != self; ++depth) {
      const auto parent = parentOf.find(at);
      if (parent == parentOf.end()) break;
      if (parent->second == self) {
        if (std::find(keep.begin(), keep.end(), at) == keep.end()) below.push_back(line);
        break;
      }
      at = parent->second;
    }
  }
  return below;
}

}  // namespace

void adoptOrphans() {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

std::vector<pid_t> childrenNow() {
  std::vector<pid_t> children;
  if (!hasChildren()) return children;
  const pid_t self = ::getpid();
  for (const ProcessLine& line : processTable())
    if (line.parent == self) children.push_back(line.pid);
  return children;
}

void endDescendants(const std::vector<pid_t>& keep, double graceSeconds) {
  if (!hasChildren()) return;
  const pid_t self = ::getpid();
  const double killAt = secondsNow() + graceSeconds;
  std::vector<pid_t> asked;  // those sent the TERM
  for (;;) {
    const double now = secondsNow();
    bool left = false;
    for (const ProcessLine& line : descendants(keep)) {
      if (line.parent == self && ::waitpid(line.pid, nullptr, WNOHANG) == line.pid) continue;
      left = true;
      // An ended one waits for its parent, which is below zavo too and ends here, or for zavo.
      if (line.state == 'Z') continue;
      if (std::find(asked.begin(), asked.end(), line.pid) == asked.end()) {
        ::kill(line.pid, SIGTERM);
        ::kill(line.pid, SIGCONT);
        asked.push_back(line.pid);
      }
      if (now >= killAt) ::kill(line.pid, SIGKILL);
    }
    if (!left || now >= killAt + kAfterKillSeconds) return;
    ::poll(nullptr, 0, kLookMilliseconds);
  }
}

}  // namespace zavo
