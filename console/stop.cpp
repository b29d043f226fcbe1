#include "console/stop.h"

#include <csignal>
#include <initializer_list>

#include "console/machine_part.h"

namespace zavo {

namespace {

// Written by the handler, so a plain flag of the one type a handler may set.
struct StopNote {
  volatile std::sig_atomic_t signal = 0;

  bool operator==(const StopNote& other) const { return signal == other.signal; }
};

MachinePart<StopNote> StopPart{"stop signal", MachineLayer::root};
volatile std::sig_atomic_t& StopSignal = StopPart.value.signal;

void noteStopSignal(int signal) {
  StopSignal = signal;
}

// A write to a pipe nobody reads any more, or past the host's limit of a file's size, then
// fails (EPIPE, EFBIG) instead of ending the process, and its output is reported as one that
// could not be written. A handler rather than SIG_IGN, as a handler is not handed on to the host
// programs zavo starts, which expect the usual end by these signals.
void noteFailedWrite(int) {}

// Every signal whose default would end the process outright, but for those that report a fault
// of the process itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) and SIGPROF,
// which a profiler takes for itself.
constexpr int kStopSignals[] = {SIGTERM, SIGINT,    SIGHUP,  SIGQUIT, SIGUSR1,  SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPOLL, SIGPWR,  SIGSTKFLT};

void catchUnlessIgnored(int signal, const struct sigaction& action) {
  // One ignored by whoever started zavo (nohup, a background job's interrupt) stays ignored.
  struct sigaction before {};
  if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) return;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a sleep in poll() returns at once and the loop around it looks at the flag.
  action.sa_flags = 0;
  for (int signal : kStopSignals) catchUnlessIgnored(signal, action);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) catchUnlessIgnored(signal, action);
#endif
  struct sigaction failedWrite {};
  failedWrite.sa_handler = noteFailedWrite;
  sigemptyset(&failedWrite.sa_mask);
  failedWrite.sa_flags = SA_RESTART;
  for (int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &failedWrite, nullptr);
}

int stopSignal() {
  return StopSignal;
}

void requestStop(int signal) {
  StopSignal = signal;
}

void resetStop() {
  StopSignal = 0;
}

}  // namespace zavo
