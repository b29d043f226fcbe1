// Host programs on a pseudo-terminal. A program is started with forkpty on the path found for
// it and exec'd with its arguments exactly as split, with no host shell to read them. Its
// standard input, output and error are the pseudo-terminal, whose other side is the console's
// terminal (terminal.cpp): its output goes in there, and what the terminal sends (the keys
// typed, its answers) comes straight back out to the program.
#include "console/terminal/session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "console/backend.h"
#include "console/display/vga.h"
#include "console/input/keyboard.h"
#include "console/machine_part.h"
#include "console/pacing.h"
#include "console/stop.h"
#include "console/terminal/host/descendants.h"
#include "console/terminal/programinput.h"
#include "console/terminal/terminal.h"
#include "console/terminal/terminal_keys.h"

namespace zavo {

namespace fs = std::filesystem;

namespace {

// How long the loop sleeps at most while the program is silent: headless, the time an events
// line may wait to be seen; in a window, which wakes for the program's output and the host's
// input alike, the time in which a program that ended without hanging up its terminal (a
// child of its own holds it) is seen to have ended.
constexpr int kLookMilliseconds = 10;
constexpr double kSilentLookSeconds = 0.1;
// A window's loop that has just read output waits this long on the pseudo-terminal alone for
// more: a program that prints a lot refills it within microseconds, and a sleep in the window's
// event queue costs a round trip through the X server to be woken.
constexpr int kMoreOutputMilliseconds = 2;
// Input the program has not taken yet (a paste into a program that reads slowly) is offered
// again this often: the window's sleep wakes for output, not for room in the terminal.
constexpr double kUnsentInputLookSeconds = 0.01;
// Output taken in one go before input and the picture get their turn, so that a program that
// never stops printing still leaves the user in control.
constexpr size_t kOutputPerLook = 256 * 1024;
constexpr size_t kOutputPerRead = 256 * 1024;
constexpr double kOutputSecondsPerLook = 0.02;
// Input polls in each look: the window backend pumps the host's events only every so many polls.
constexpr int kPollsPerLook = 16;
// Pasted keys taken in one look at most, and the bytes that may wait for the program before
// a paste waits for it to read (well within what waits for it at most, kProgramInputBound).
constexpr int kPastedKeysPerLook = 4096;
constexpr size_t kPasteWaitingAtMost = 4096;
// Between Ctrl+Break's interrupt and its kill, and between the TERM and the KILL of what is left
// running when a program or the whole run ends.
constexpr double kStopGraceSeconds = 1.0;
// What is still in the pseudo-terminal when the program has ended is shown for at most this long.
constexpr double kDrainSeconds = 0.1;
constexpr double kKeysSettleSeconds = 0.01;

struct WaitingInputSeen {
  size_t largest = 0;

  bool operator==(const WaitingInputSeen&) const = default;
};
MachinePart<WaitingInputSeen> WaitingInputPart{"waiting input seen", MachineLayer::terminal};
size_t& LargestWaitingInput = WaitingInputPart.value.largest;

double secondsNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The environment of a program on the terminal: TERM says what the terminal is, and COLUMNS
// and LINES go, since the terminal's size is the one the pseudo-terminal reports.
std::vector<std::string> terminalEnvironment() {
  std::vector<std::string> variables;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view variable(*entry);
    if (variable.starts_with("TERM=") || variable.starts_with("COLUMNS=") ||
        variable.starts_with("LINES="))
      continue;
    variables.emplace_back(variable);
  }
  variables.push_back(std::string("TERM=") + kTerminalType);
  return variables;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

winsize terminalWindowSize() {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(Vga.textRows);
  size.ws_col = static_cast<unsigned short>(Vga.textColumns);
  size.ws_xpixel = static_cast<unsigned short>(Vga.textColumns * 8);
  size.ws_ypixel = static_cast<unsigned short>(Vga.textRows * (Vga.mode == 13 ? 8 : 16));
  return size;
}

// Between fork and exec only calls that are safe in a child of a threaded process.
[[noreturn]] void becomeProgram(const char* path, char* const* argv, char* const* envp,
                                int reportFd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGHUP, SIGTERM})
    sigaction(signal, &plain, nullptr);
  termios settings{};
  if (tcgetattr(0, &settings) == 0) {
    settings.c_iflag |= IUTF8;  // Backspace takes back a whole UTF-8 character
    tcsetattr(0, TCSANOW, &settings);
  }
  // Nothing the program did not open is left open for it.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  execve(path, argv, envp);
  int error = errno;
  ssize_t ignored = write(reportFd, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// A started program. Leaving the scope early (the run ended while it ran) hangs up its terminal
// and ends it with everything it started, so no program outlives the interpreter's call unseen.
struct Child {
  pid_t pid = -1;
  std::vector<pid_t> others;  // zavo's children from before: not this program's doing
  int terminal = -1;          // the pseudo-terminal's master side
  int programSide = -1;       // its other side, held to take back what the program left unread
  bool outputOpen = true;
  bool ended = false;
  int status = 0;        // as waitpid gave it, once ended
  double killAt = 0;     // after Ctrl+Break: when the grace is over
  double lastInput = 0;  // when keys were last sent

  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (programSide >= 0) ::close(programSide);
    if (terminal >= 0) ::close(terminal);
    if (!ended && pid > 0) {
      endDescendants(others, kStopGraceSeconds);
      ended = true;
    }
  }

  bool reap(bool wait) {
    if (ended) return true;
    int reported = 0;
    pid_t done;
    do {
      done = ::waitpid(pid, &reported, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == pid) status = reported;
    if (done == pid || done < 0) ended = true;
    return ended;
  }

  // Ctrl+Break: an interrupt to the program and to whatever it runs in the foreground, then a
  // kill if it is still there when the grace is over.
  void stop() {
    const pid_t foreground = ::tcgetpgrp(terminal);
    if (foreground > 0) ::kill(-foreground, SIGINT);
    ::kill(-pid, SIGINT);
    if (killAt == 0) killAt = secondsNow() + kStopGraceSeconds;
  }

  void killWhenGraceIsOver() {
    if (killAt == 0 || secondsNow() < killAt) return;
    const pid_t foreground = ::tcgetpgrp(terminal);
    if (foreground > 0) ::kill(-foreground, SIGKILL);
    ::kill(-pid, SIGKILL);
  }
};

// The program's output as it comes, up to a share of a look; how much came. What the
// pseudo-terminal holds is read until it has no more (up to a buffer) before the emulation gets
// it, and drawn once at the end of the look: a program that floods the terminal is drawn at
// most once a look, not once a read.
size_t readOutput(Child& child, int waitMilliseconds) {
  if (!child.outputOpen) {
    if (waitMilliseconds > 0) ::poll(nullptr, 0, waitMilliseconds);
    return 0;
  }
  pollfd ready{child.terminal, POLLIN, 0};
  int count = ::poll(&ready, 1, waitMilliseconds);
  if (count <= 0) return 0;
  static char buffer[kOutputPerRead];
  const double until = secondsNow() + kOutputSecondsPerLook;
  size_t taken = 0;
  bool more = true;
  while (more && taken < kOutputPerLook) {
    size_t filled = 0;
    while (filled < sizeof buffer) {
      ssize_t got = ::read(child.terminal, buffer + filled, sizeof buffer - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EAGAIN) {
        more = false;
        break;
      }
      if (got <= 0) {
        // EIO: every holder of the program's side has closed it. It stays readable (hung up)
        // from now on, so the window's sleeps stop watching it.
        child.outputOpen = false;
        backend().wakeOnReadable(-1);
        more = false;
        break;
      }
      filled += size_t(got);
    }
    feedTerminal(std::string_view(buffer, filled));
    taken += filled;
    if (secondsNow() >= until) break;
  }
  drawTerminal();
  return taken;
}

// The keys typed while the program ran that it never read: as on a PC, where they wait in the
// keyboard buffer, and on a terminal, where they wait for the next program, they go to the
// interpreter. The terminal's answers it never read were for it alone: they are dropped. Taken with
// the line discipline switched to raw, which makes a line still being edited readable too.
void returnUnreadKeys(Child& child, const ProgramInput& input) {
  if (child.programSide < 0) return;
  // Keys sent a moment ago may still be on their way to the line discipline.
  const double sinceInput = secondsNow() - child.lastInput;
  if (sinceInput < kKeysSettleSeconds)
    ::poll(nullptr, 0, int((kKeysSettleSeconds - sinceInput) * 1000) + 1);
  termios settings{};
  if (::tcgetattr(child.programSide, &settings) != 0) return;
  settings.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (::tcsetattr(child.programSide, TCSANOW, &settings) != 0) return;
  std::string unread;
  char buffer[1024];
  for (ssize_t got; (got = ::read(child.programSide, buffer, sizeof buffer)) > 0;)
    unread.append(buffer, size_t(got));
  for (const std::string& key : pcKeysOfTerminalInput(keysLeftUnread(input, unread)))
    returnKey(key);
}

// What the terminal has sent for the program since the last look: keys typed and its answers.
// A program that does not read keeps the rest for the next look, up to a bound. True when
// something was sent.
bool sendInput(Child& child, ProgramInput& pending) {
  bool sentAny = false;
  for (std::string_view waiting; !(waiting = waitingProgramInput(pending)).empty();) {
    ssize_t sent = ::write(child.terminal, waiting.data(), waiting.size());
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) break;
    programInputSent(pending, size_t(sent));
    sentAny = true;
    child.lastInput = secondsNow();
  }
  return sentAny;
}

// Keys, mouse and events lines at each look; Ctrl+Break is the interpreter's own. A paste goes
// in at a terminal's pace, not a typist's: its keys do not use up the look's polls; and as the
// program reads it: while more waits for the program than its terminal takes at once, the rest
// of the paste waits in the keyboard (the input is still polled). True when a key was taken.
bool takeKeys(Child& child, const ProgramInput& pending) {
  bool took = false;
  int pasted = 0;
  for (int poll = 0; poll < kPollsPerLook; ++poll) {
    if (pastedKeyNext() && waitingProgramInput(pending).size() >= kPasteWaitingAtMost) {
      pollInput(PollSite("session.pasteHeldBack"));
      continue;
    }
    PolledKey polled = pollKeyAndOrigin();
    if (polled.key.empty() && !polled.pasted) {
      terminalPasteEnded();
      continue;
    }
    took = true;
    if (polled.key == ctrlBreakKey()) {
      terminalPasteEnded();
      child.stop();
    } else if (polled.pasted) {
      terminalPaste(polled.text);
    } else {
      terminalKey(polled.key);
    }
    if (polled.pasted && ++pasted < kPastedKeysPerLook) --poll;
  }
  return took;
}

// The window's sleep while the program is silent and nothing was typed: until it prints, hangs
// up, or the host has input, at most until the next look that only a timer can bring (the end of
// Ctrl+Break's grace, the end of a program that left a child holding its terminal).
void restUntilOutputOrInput(const Child& child, bool inputWaiting) {
  double seconds = inputWaiting ? kUnsentInputLookSeconds : kSilentLookSeconds;
  if (child.killAt > 0) seconds = std::min(seconds, std::max(0.0, child.killAt - secondsNow()));
  backend().idle(seconds);
}

// While a program runs in a window, its output ends the window's sleeps as input does.
struct WakeOnOutput {
  explicit WakeOnOutput(int terminal) { backend().wakeOnReadable(terminal); }
  ~WakeOnOutput() { backend().wakeOnReadable(-1); }
  WakeOnOutput(const WakeOnOutput&) = delete;
  WakeOnOutput& operator=(const WakeOnOutput&) = delete;
};

// A program a signal ended leaves a line as a shell's would, on a line of its own; an
// interrupt (Ctrl+C, Ctrl+Break) and a broken pipe say nothing there either. A status other than
// 0 stays as silent as DOS's errorlevel was.
std::string endOfProgramLine(int status) {
  if (!WIFSIGNALED(status)) return {};
  const int signal = WTERMSIG(status);
  if (signal == SIGINT || signal == SIGPIPE) return {};
  const char* name = sigdescr_np(signal);
  std::string line = std::string(name ? name : "Signal") + " (signal " + std::to_string(signal);
  if (WCOREDUMP(status)) line += ", core dumped";
  return line + ")";
}

void sayHowItEnded(int status) {
  const std::string line = endOfProgramLine(status);
  if (line.empty()) return;
  // The line is left open, as a program's last line is: the interpreter ends it.
  terminalOutput((terminalCursorColumn() == 0 ? "" : "\r\n") + line);
}

struct TerminalOpened {
  TerminalOpened(ToProgram toProgram, ToProgram answers) {
    openTerminal(std::move(toProgram), std::move(answers));
  }
  ~TerminalOpened() { closeTerminal(); }
  TerminalOpened(const TerminalOpened&) = delete;
  TerminalOpened& operator=(const TerminalOpened&) = delete;
};

}  // namespace

bool hostProgramsAvailable() {
  return true;
}

size_t largestWaitingInputOfLastProgram() {
  return LargestWaitingInput;
}

int runHostProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argumentTexts = arguments;
  std::vector<std::string> environmentTexts = terminalEnvironment();
  std::vector<char*> argv = pointers(argumentTexts);
  std::vector<char*> envp = pointers(environmentTexts);
  const std::string path = program.string();
  winsize size = terminalWindowSize();

  // The child reports a failed exec through this pipe, which a successful one closes.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  adoptOrphans();
  Child child;
  child.others = childrenNow();
  child.pid = ::forkpty(&child.terminal, nullptr, nullptr, &size);
  if (child.pid == 0) becomeProgram(path.c_str(), argv.data(), envp.data(), report[1]);
  const int forkError = errno;
  ::close(report[1]);
  if (child.pid < 0) {
    ::close(report[0]);
    child.ended = true;
    return forkError;
  }
  int execError = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &execError, sizeof execError);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == sizeof execError) {
    child.reap(true);
    return execError;
  }
  ::fcntl(child.terminal, F_SETFL, ::fcntl(child.terminal, F_GETFL) | O_NONBLOCK);
  ::fcntl(child.terminal, F_SETFD, FD_CLOEXEC);
  char sideName[128];
  if (::ptsname_r(child.terminal, sideName, sizeof sideName) == 0)
    child.programSide = ::open(sideName, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);

  ProgramInput pending;
  LargestWaitingInput = 0;
  TerminalOpened opened(
      [&pending](std::string_view bytes) { queueProgramInput(pending, bytes); },
      [&pending](std::string_view bytes) { queueProgramInput(pending, bytes, true); });
  const bool realTime = backend().realTime();
  // The loop below is the one wait of the run while the program runs: the polls in it must not
  // sleep on their own.
  PollsWaitedByCaller ownWait;
  WakeOnOutput wakeOnOutput(child.terminal);
  double last = secondsNow();
  size_t printed = 0;
  for (;;) {
    endIfStopRequested();
    // Headless sleeps on the program's output; a window sleeps below, once nothing is left to
    // do, in the backend, which wakes for the output and for input alike.
    printed = readOutput(child, !realTime     ? kLookMilliseconds
                                : printed > 0 ? kMoreOutputMilliseconds
                                              : 0);
    // The run's clock follows real time while a program runs, so that an events file's waits
    // give it time to print.
    const double now = secondsNow();
    if (!realTime) waitSeconds(now - last);
    last = now;
    const bool typed = takeKeys(child, pending);
    const bool sent = sendInput(child, pending);
    LargestWaitingInput = pending.largest;
    blinkTerminal();
    backend().present();
    // The size stays the text grid's, whatever the program asks of its side.
    winsize current{};
    if (::ioctl(child.terminal, TIOCGWINSZ, &current) == 0 &&
        (current.ws_row != size.ws_row || current.ws_col != size.ws_col))
      ::ioctl(child.terminal, TIOCSWINSZ, &size);
    if (child.reap(false)) break;
    child.killWhenGraceIsOver();
    if (realTime && printed == 0 && !typed && !sent)
      restUntilOutputOrInput(child, !waitingProgramInput(pending).empty());
  }
  // What it printed just before its end (briefly: something it left behind may go on).
  const double drainUntil = secondsNow() + kDrainSeconds;
  while (child.outputOpen && secondsNow() < drainUntil) {
    pollfd ready{child.terminal, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) break;
    readOutput(child, 0);
  }
  // What it left running in the background ends with it.
  endDescendants(child.others, kStopGraceSeconds);
  returnUnreadKeys(child, pending);
  sayHowItEnded(child.status);
  backend().present();
  return 0;
}

}  // namespace zavo
