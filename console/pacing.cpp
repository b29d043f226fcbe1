#include "console/pacing.h"

#include "console/backend.h"

namespace zavo {

namespace {

// How far the program may run ahead of real time before the backend sleeps, and how far it
// may fall behind (a slow host, a child process) before pacing gives up catching up.
constexpr double kAheadSlack = 0.004;
constexpr double kBehindLimit = 0.1;
constexpr double kPresentInterval = 1.0 / 60;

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
  backend().deliverInput();
}

int64_t pollCount() {
  return Pace.polls;
}

void waitSeconds(double seconds) {
  if (seconds <= 0) return;
  Backend& b = backend();
  Pace.waited += seconds;
  if (!b.realTime()) return;
  if (!Pace.started) startRealClock(b);
  const double until = b.monotonicSeconds() + seconds;
  for (double now = b.monotonicSeconds(); now < until; now = b.monotonicSeconds()) {
    b.idle(until - now);
  }
  // The wait was real: emulated and real time move on together.
  Pace.realBase = b.monotonicSeconds();
  Pace.emulatedBase = emulatedSeconds();
}

double clockSeconds() {
  Backend& b = backend();
  if (!b.realTime() || Pace.settings.emulatedClock) return emulatedSeconds();
  if (!Pace.started) startRealClock(b);
  return b.monotonicSeconds() - Pace.realStart;
}

double civilSeconds() {
  return static_cast<double>(Pace.settings.clockStart) + clockSeconds();
}

}  // namespace zavo
