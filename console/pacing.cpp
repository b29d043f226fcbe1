#include "console/pacing.h"

#include "console/backend.h"
#include "console/stop.h"

namespace zavo {

namespace {

// How far the program may run ahead of real time before the backend sleeps, and how far it
// may fall behind (a slow host, a child process) before pacing gives up catching up.
constexpr double kAheadSlack = 0.010;
constexpr double kBehindLimit = 0.1;
constexpr double kPresentInterval = 1.0 / 60;
// Headless: passes in a row that only poll before a wait may skip the rest. A loop that polls a
// few times in a row within a larger pass that does more (the host program's loop takes 16
// keys between its looks at the program) never gets there.
constexpr int64_t kQuietPassesBeforeSkip = 64;

struct PacingState {
  PacingSettings settings;
  int64_t charged = 0;    // units since the start
  double waited = 0;      // seconds of waits (sleeps, tunes) since the start
  int64_t nextCheck = 0;  // charged units at which the real clock is looked at again
  bool started = false;   // real time: the baseline below has been taken
  double realStart = 0;   // monotonic seconds at the start of the run
  double realBase = 0;    // monotonic seconds and emulated seconds that match
  double emulatedBase = 0;
  double lastPresent = 0;
  int64_t polls = 0;
  // What the last poll left, to tell a pass of a loop that only polls.
  int64_t chargedAfterPoll = -1;
  double waitedAfterPoll = 0;
  bool clockLooked = false;
  int64_t quietPasses = 0;  // passes in a row that did nothing but poll
  double lastWaitEnd = -1;  // headless: the clock when the program's last wait ended
};

PacingState Pace;

double unitsPerSecond() {
  return static_cast<double>(Pace.settings.unlimited ? kDefaultSpeed : Pace.settings.speed);
}

double emulatedSeconds() {
  return Pace.charged / unitsPerSecond() + Pace.waited;
}

void startRealClock(Backend& b) {
  Pace.started = true;
  Pace.realStart = b.monotonicSeconds();
  Pace.realBase = Pace.realStart;
  Pace.emulatedBase = emulatedSeconds();
  Pace.lastPresent = Pace.realStart;
}

// Real time only: sleeps while the program is ahead, presents now and then while it is busy.
void keepPace() {
  Backend& b = backend();
  if (!b.realTime()) return;
  if (!Pace.started) startRealClock(b);
  const double now = b.monotonicSeconds();
  if (!Pace.settings.unlimited) {
    const double ahead = (emulatedSeconds() - Pace.emulatedBase) - (now - Pace.realBase);
    if (ahead > kAheadSlack) {
      b.idle(ahead);  // presents what changed, wakes early for input
      Pace.lastPresent = b.monotonicSeconds();
      return;
    }
    if (ahead < -kBehindLimit) {
      Pace.realBase = now;
      Pace.emulatedBase = emulatedSeconds();
    }
  }
  if (now - Pace.lastPresent >= kPresentInterval) {
    b.present();
    Pace.lastPresent = now;
  }
}

void scheduleCheck() {
  // Look at the real clock every 2 ms of emulated time.
  Pace.nextCheck = Pace.charged + static_cast<int64_t>(unitsPerSecond() * 0.002);
}

}  // namespace

void setPacing(const PacingSettings& settings) {
  Pace.settings = settings;
  scheduleCheck();
}

const PacingSettings& pacing() {
  return Pace.settings;
}

void resetPacing() {
  PacingSettings keep = Pace.settings;
  Pace = PacingState{};
  Pace.settings = keep;
  scheduleCheck();
}

void charge(int64_t units) {
  Pace.charged += units;
  if (Pace.charged >= Pace.nextCheck) {
    scheduleCheck();
    keepPace();
  }
}

void pollInput() {
  charge(cost::kPoll);
  ++Pace.polls;
  const bool quiet = Pace.charged - cost::kPoll == Pace.chargedAfterPoll &&
                     Pace.waited == Pace.waitedAfterPoll && !Pace.clockLooked;
  Pace.quietPasses = quiet ? Pace.quietPasses + 1 : 0;
  // A stop signal ends the program at this poll, before its input: a recording ends with this
  // poll, and its replay ends here too.
  endIfStopRequested();
  backend().deliverInput();
  Pace.chargedAfterPoll = Pace.charged;
  Pace.waitedAfterPoll = Pace.waited;
  Pace.clockLooked = false;
}

// A pass that only polls changes nothing the next pass sees but the clock, which it did not
// look at; so the passes until the clock reaches `seconds` would all be the same, and only their
// charges are made and counted. The clock and the count of polls stay exactly where those
// polls would have left them.
void skipQuietPolls(double from, double seconds) {
  if (backend().realTime() || Pace.quietPasses < kQuietPassesBeforeSkip || Pace.lastWaitEnd > from)
    return;
  const double perPoll = static_cast<double>(cost::kPoll) / unitsPerSecond();
  int64_t polls = static_cast<int64_t>((seconds - emulatedSeconds()) / perPoll);
  const auto clockAfter = [](int64_t n) {
    return (Pace.charged + n * cost::kPoll) / unitsPerSecond() + Pace.waited;
  };
  while (polls > 0 && clockAfter(polls) >= seconds) --polls;
  if (polls <= 0) return;
  Pace.charged += polls * cost::kPoll;
  Pace.polls += polls;
}

int64_t pollCount() {
  return Pace.polls;
}

void waitSeconds(double seconds) {
  if (seconds <= 0) return;
  Backend& b = backend();
  Pace.waited += seconds;
  if (!b.realTime()) {
    Pace.lastWaitEnd = emulatedSeconds();
    return;
  }
  if (!Pace.started) startRealClock(b);
  const double until = b.monotonicSeconds() + seconds;
  for (double now = b.monotonicSeconds(); now < until; now = b.monotonicSeconds()) {
    endIfStopRequested();
    b.idle(until - now);
  }
  // The wait was real: emulated and real time move on together.
  Pace.realBase = b.monotonicSeconds();
  Pace.emulatedBase = emulatedSeconds();
}

double clockSeconds() {
  Pace.clockLooked = true;
  Backend& b = backend();
  if (!b.realTime() || Pace.settings.emulatedClock) return emulatedSeconds();
  if (!Pace.started) startRealClock(b);
  return b.monotonicSeconds() - Pace.realStart;
}

double civilSeconds() {
  return static_cast<double>(Pace.settings.clockStart) + clockSeconds();
}

}  // namespace zavo
