#include "console/pacing.h"

#include <array>

#include "console/backend.h"
#include "console/machine_part.h"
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
// The places of the last polls, newest first, to find how many polls one pass of a loop makes.
// A loop is taken to repeat when its last kSitesKept polls repeat with a period of at most
// kLongestPass.
constexpr int kSitesKept = 16;
constexpr int kLongestPass = 8;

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
  bool inPoll = false;  // a poll is delivering input (an end from here came at that poll)
  // What the last poll left, to tell a pass of a loop that only polls.
  int64_t chargedAfterPoll = -1;
  double waitedAfterPoll = 0;
  bool clockLooked = false;
  int64_t quietPasses = 0;  // passes in a row that did nothing but poll
  double lastWaitEnd = -1;  // headless: the clock when the program's last wait ended
  int64_t arrivals = 0;     // inputs the program was given, to tell a poll that brought some
  int callersWaiting = 0;   // PollsWaitedByCaller alive
  std::array<uint32_t, kSitesKept> sites{};  // where the last polls came from, newest first

  bool operator==(const PacingState&) const = default;
};

MachinePart<PacingState> PacePart{"pacing", MachineLayer::root, resetPacing};
PacingState& Pace = PacePart.value;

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

// Polls the program did not make one by one, as if it had: their charges and their count.
void makePolls(int64_t polls) {
  Pace.charged += polls * cost::kPoll;
  Pace.polls += polls;
}

void noteSite(PollSite site) {
  std::copy_backward(Pace.sites.begin(), Pace.sites.end() - 1, Pace.sites.end());
  Pace.sites[0] = site.id;
}

// How many polls one pass of the program's loop makes, from where its last polls came from; 0
// when they do not repeat.
int64_t pollsAPass() {
  for (int period = 1; period <= kLongestPass; ++period) {
    bool repeats = true;
    for (int i = 0; i + period < kSitesKept && repeats; ++i)
      repeats = Pace.sites[i] == Pace.sites[i + period];
    if (repeats) return period;
  }
  return 0;
}

// Real time: the program goes round a loop that only polls, so nothing changes for it until
// input comes. The backend sleeps until then, and the passes that the time slept stands for
// are counted, whole, as if they had been made.
void restWhileQuiet(Backend& b) {
  const int64_t period = pollsAPass();
  if (period == 0 || b.quietPollsAhead() <= 0) return;
  const double before = b.monotonicSeconds();
  const double slept = b.restUntilInput();
  if (slept <= 0) return;
  int64_t polls = static_cast<int64_t>(slept * unitsPerSecond() / cost::kPoll);
  polls -= polls % period;
  makePolls(polls);
  Pace.quietPasses += polls;
  // Emulated and real time moved on together.
  Pace.realBase = b.monotonicSeconds();
  Pace.emulatedBase = emulatedSeconds();
  Pace.lastPresent = before + slept;
}

// The number of polls from now after each of which `holds` is still true of the clock (which
// only moves on): none beyond `until`, a clock at which it is false.
template <typename Holds>
int64_t pollsWhile(double until, Holds holds) {
  const double perPoll = static_cast<double>(cost::kPoll) / unitsPerSecond();
  int64_t polls = std::max<int64_t>(0, static_cast<int64_t>((until - emulatedSeconds()) / perPoll));
  const auto clockAfter = [](int64_t n) {
    return (Pace.charged + n * cost::kPoll) / unitsPerSecond() + Pace.waited;
  };
  while (polls > 0 && !holds(clockAfter(polls))) --polls;
  while (holds(clockAfter(polls + 1))) ++polls;
  return polls;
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
  const int callersWaiting = Pace.callersWaiting;  // their scopes outlive a reset
  Pace = PacingState{};
  Pace.settings = keep;
  Pace.callersWaiting = callersWaiting;
  scheduleCheck();
}

void charge(int64_t units) {
  Pace.charged += units;
  if (Pace.charged >= Pace.nextCheck) {
    scheduleCheck();
    keepPace();
  }
}

void pollInput(PollSite site) {
  charge(cost::kPoll);
  ++Pace.polls;
  const bool quiet = Pace.charged - cost::kPoll == Pace.chargedAfterPoll &&
                     Pace.waited == Pace.waitedAfterPoll && !Pace.clockLooked;
  Pace.quietPasses = quiet ? Pace.quietPasses + 1 : 0;
  noteSite(site);
  Pace.inPoll = true;
  // A stop signal ends the program at this poll, before its input: a recording ends with this
  // poll, and its replay ends here too.
  endIfStopRequested();
  Backend& b = backend();
  const int64_t arrivals = Pace.arrivals;
  b.deliverInput();
  if (b.realTime()) {
    // Input this poll: the program answers in the passes to come, and the picture of its
    // answer must not wait for the end of a rest.
    if (Pace.arrivals != arrivals)
      Pace.quietPasses = 0;
    else if (Pace.quietPasses >= kQuietPassesBeforeSkip && Pace.callersWaiting == 0)
      restWhileQuiet(b);
  }
  Pace.inPoll = false;
  Pace.chargedAfterPoll = Pace.charged;
  Pace.waitedAfterPoll = Pace.waited;
  Pace.clockLooked = false;
}

void noteInputArrived() {
  ++Pace.arrivals;
}

PollsWaitedByCaller::PollsWaitedByCaller() {
  ++Pace.callersWaiting;
}

PollsWaitedByCaller::~PollsWaitedByCaller() {
  --Pace.callersWaiting;
}

// A pass that only polls changes nothing the next pass sees but the clock, which it did not
// look at; so the passes until the clock reaches `seconds` would all be the same, and only their
// charges are made and counted. The clock and the count of polls stay exactly where those
// polls would have left them.
void skipQuietPolls(double from, double seconds) {
  if (backend().realTime() || Pace.quietPasses < kQuietPassesBeforeSkip || Pace.lastWaitEnd > from)
    return;
  const int64_t period = pollsAPass();
  if (period == 0) return;
  int64_t polls = pollsWhile(seconds, [&](double clock) { return clock < seconds; });
  polls -= polls % period;
  if (polls <= 0) return;
  makePolls(polls);
  Pace.quietPasses += polls;
}

// The passes of a sleep that are made at once are those of the loop in sleepSeconds: a poll,
// then a look at the clock. What they leave is what that loop would have left.
void skipWaitPolls(double start, double seconds) {
  Backend& b = backend();
  const bool realClock = b.realTime() && !Pace.settings.emulatedClock;
  int64_t polls = 0;
  if (!realClock) {
    polls = pollsWhile(start + seconds, [&](double clock) { return clock - start < seconds; });
    if (polls <= 0) return;
  }
  if (b.realTime()) {
    if (b.quietPollsAhead() <= 0) return;
    if (!Pace.started) startRealClock(b);
    // On the real clock the wait ends at a real moment; on the emulated one, at the moment its
    // last poll stands for.
    const double left = realClock ? start + seconds - clockSeconds()
                                  : static_cast<double>(polls * cost::kPoll) / unitsPerSecond();
    if (left <= kAheadSlack) return;
    const double before = b.monotonicSeconds();
    b.idle(left);
    const int64_t slept =
        static_cast<int64_t>((b.monotonicSeconds() - before) * unitsPerSecond() / cost::kPoll);
    polls = realClock ? slept : std::min(polls, slept);
  } else {
    polls = std::min(polls, b.quietPollsAhead());
  }
  if (polls <= 0) return;
  makePolls(polls);
  if (b.realTime()) {
    Pace.realBase = b.monotonicSeconds();
    Pace.emulatedBase = emulatedSeconds();
  }
  Pace.chargedAfterPoll = Pace.charged;
  Pace.waitedAfterPoll = Pace.waited;
  Pace.quietPasses = 0;
  Pace.clockLooked = true;
}

double clockAfterPolls(int64_t polls) {
  return (Pace.charged + polls * cost::kPoll) / unitsPerSecond() + Pace.waited;
}

bool endedInPoll() {
  return Pace.inPoll;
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
