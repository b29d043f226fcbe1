#include "console/terminal/host/descendants.h"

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
  pid_t group;
  pid_t session;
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
  int parent = 0, group = 0, session = 0;
  char state = 0;
  if (!nameEnd || std::sscanf(nameEnd + 1, " %c %d %d %d", &state, &parent, &group, &session) != 4)
    return false;
  line = {pid_t(std::atoi(pidText)), pid_t(parent), state, pid_t(group), pid_t(session)};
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

namespace {

// Whether a process no longer runs: stopped (or held by a tracer), or ended and waiting to be
// reaped.
bool heldStill(char state) {
  return state == 'T' || state == 't' || state == 'Z' || state == 'X';
}

// Reaps the children of zavo among `lines` that have ended.
void reapEnded(const std::vector<ProcessLine>& lines) {
  const pid_t self = ::getpid();
  for (const ProcessLine& line : lines)
    if (line.parent == self && line.state == 'Z') ::waitpid(line.pid, nullptr, WNOHANG);
}

// The kill that no process escapes by starting another: each one found is stopped (SIGSTOP,
// which cannot be caught), so that it can start no more, until a look finds none running; then
// all of them are killed at once. A chain in which each parent starts a child and ends at once
// keeps a step ahead of a plain kill, which finds each one gone. The process table is read in
// batches, so a child started after its batch was read is missing from a look that finds its
// parent ended: a look that found one newly ended is never the last.
// The signal goes to the process and to its process group as well, which takes in at once the
// children it started meanwhile (a group is signalled as one, a fork in progress included). Only
// a group in a session of a program zavo started is signalled: every process in such a session
// is below zavo, since only a process of that session can join it.
void signalWithGroup(const ProcessLine& line, int signal) {
  ::kill(line.pid, signal);
  if (line.group > 1 && line.session != ::getsid(0) && line.group != ::getpgrp())
    ::kill(-line.group, signal);
}

void stopThenKill(const std::vector<pid_t>& keep, double giveUpAt) {
  std::vector<ProcessLine> stopped;
  std::vector<pid_t> ended;
  for (;;) {
    bool moving = false;
    const std::vector<ProcessLine> lines = descendants(keep);
    for (const ProcessLine& line : lines) {
      if (std::none_of(stopped.begin(), stopped.end(),
                       [&](const ProcessLine& seen) { return seen.pid == line.pid; }))
        stopped.push_back(line);
      const bool newlyEnded =
          line.state == 'Z' && std::find(ended.begin(), ended.end(), line.pid) == ended.end();
      if (newlyEnded) ended.push_back(line.pid);
      // An ended one's group holds the child it may have left, which the look may have missed.
      if (newlyEnded || !heldStill(line.state)) {
        signalWithGroup(line, SIGSTOP);
        moving = true;
      }
    }
    reapEnded(lines);
    if (!moving || secondsNow() >= giveUpAt) break;
    ::poll(nullptr, 0, 1);
  }
  for (const ProcessLine& line : stopped) signalWithGroup(line, SIGKILL);
}

}  // namespace

void endDescendants(const std::vector<pid_t>& keep, double graceSeconds) {
  if (!hasChildren()) return;
  const double killAt = secondsNow() + graceSeconds;
  std::vector<pid_t> asked;  // those sent the TERM
  bool killed = false;
  for (;;) {
    const double now = secondsNow();
    const std::vector<ProcessLine> lines = descendants(keep);
    // Only a look that finds none at all, ended ones included, is the end (see stopThenKill).
    reapEnded(lines);
    if (lines.empty() || now >= killAt + kAfterKillSeconds) return;
    if (now >= killAt) {
      // Again after a first round, for any that a stopped one had started just before.
      stopThenKill(keep, killAt + kAfterKillSeconds);
      killed = true;
    } else {
      for (const ProcessLine& line : lines) {
        // An ended one waits for its parent, which is below zavo too and ends here, or for zavo.
        if (line.state == 'Z' || std::find(asked.begin(), asked.end(), line.pid) != asked.end())
          continue;
        ::kill(line.pid, SIGTERM);
        ::kill(line.pid, SIGCONT);
        asked.push_back(line.pid);
      }
    }
    ::poll(nullptr, 0, killed ? 1 : kLookMilliseconds);
  }
}

}  // namespace zavo
