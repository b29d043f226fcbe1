// Pacing and the run's clock.
//
// Console operations charge their work in units, like an emulator's cycles: a poll, a pixel
// plotted, four pixels filled. At the default speed an early-1990s PC does kDefaultSpeed units
// a second. With a real-time backend, when the program runs ahead of real time the picture is
// presented and the backend sleeps, so busy loops never burn a core and animations run at a
// human pace; `--speed max` turns that off. Headless runs keep a virtual clock instead: the
// same charges advance it, and waits advance it by their length, so a run is repeatable.
#pragma once

#include <cstdint>

namespace zavo {

constexpr int64_t kDefaultSpeed = 2'000'000;
// Above this a poll takes less virtual time than the host needs to make one, and a wait of
// a second takes minutes: the fastest speed that still counts.
constexpr int64_t kMaxSpeed = 1'000'000'000;

// What console operations charge.
namespace cost {
constexpr int64_t kPoll = 40;       // a keyboard or mouse poll
constexpr int64_t kCall = 4;        // any drawing call, before its pixels
constexpr int64_t kPixel = 1;       // a pixel plotted, read or copied one by one
constexpr int64_t kFillPixels = 4;  // pixels filled per unit by fillBox and clears
constexpr int64_t kCharacter = 16;  // a character printed
}  // namespace cost

// A fast path charges exactly what the calls it stands for would have charged: a run of
// characters as each character printed, rows of glyph masks as a plot a point, a row of pixels
// read as a readPixel each, a fill skipped over a screen already that colour as the fill, the
// picture decoder's pixels as a video byte each. Which path drew a screen must never show in
// the run's clock, or a faster build would replay differently; each such path has a test that
// runs it against the slow one and compares the clocks.

struct PacingSettings {
  int64_t speed = kDefaultSpeed;   // units a second
  bool unlimited = false;          // --speed max
  int64_t clockStart = 946684800;  // the clock's start, seconds since 1970-01-01 (civil time)
  // Real time, but the program reads the emulated clock (as headless runs do), so that what it
  // does depends only on its input and the polls it came at: a recorded session.
  bool emulatedClock = false;

  bool operator==(const PacingSettings&) const = default;
};

void setPacing(const PacingSettings& settings);
const PacingSettings& pacing();
// Back to time 0 on the clock, nothing charged.
void resetPacing();

void charge(int64_t units);

// Where a poll is made, named where pollInput is called: the loop detection tells the polls of
// one pass of a loop apart by their sites (a mouse read, then a key poll), so that passes are
// skipped whole. Each call of pollInput gives a name of its own, and the name stays with the
// poll wherever its code moves (into a helper, another file): a site's name is what it is, not
// where its line is. Two calls that share a name count as one site, as the calls of one helper
// do. Made at compile time, from a literal, so a site costs a poll nothing.
struct PollSite {
  consteval explicit PollSite(const char* name) : id(hashOf(name)) {}
  uint32_t id;

 private:
  static consteval uint32_t hashOf(const char* name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (; *name; ++name) hash = (hash ^ static_cast<uint8_t>(*name)) * 16777619u;
    return hash;
  }
};

// Every input poll goes through here: charges a poll, keeps pace and lets the backend deliver
// input. The keyboard and mouse services call it; nothing else needs to.
void pollInput(PollSite site);
// Input reached the program (a key, a paste, a move, a button, the wheel): the input services
// call it as they take it. In real time the program's polls are not quiet again until it has
// gone round its loop without anything new, so no rest comes between a click and its answer.
void noteInputArrived();
// While one lives, the caller makes its own wait between its polls (the terminal's loop, which
// sleeps on the host program's output and the host's input at once): its polls never rest in
// the backend, since a rest there would not see the program's output.
class PollsWaitedByCaller {
 public:
  PollsWaitedByCaller();
  ~PollsWaitedByCaller();
  PollsWaitedByCaller(const PollsWaitedByCaller&) = delete;
  PollsWaitedByCaller& operator=(const PollsWaitedByCaller&) = delete;
};
// Headless: when the pass of the program's loop that led to this poll did nothing but poll (no
// charge, no wait, no look at the clock) and the program has not waited since the clock read
// `from`, moves the clock on by whole polls, as that loop would have gone round, to the last
// poll before the clock reaches `until`; pollCount counts them too. The event feed calls it
// while a wait that began at `from` holds its input back, so that a long virtual wait costs no
// real time. A program that waits meanwhile (a tune, a host program followed in real time) is
// left to go round pass by pass. Only whole passes are skipped: the program's next poll is the
// one that would have come next.
void skipQuietPolls(double from, double until);
// A wait that polls once a pass and ends at the first pass at which `clock - start >= seconds`
// (sleepSeconds): called before each pass's poll, while no key is waiting. Headless, the passes
// that the backend says bring no input are made at once, up to the one before the wait ends;
// in real time the backend sleeps until input comes or the wait is over, and the polls that
// time stands for are counted. Either way the clock and the count of polls are where polling
// pass by pass would have left them.
void skipWaitPolls(double start, double seconds);
// The clock after `polls` more polls with nothing else done: what the next polls will see.
double clockAfterPolls(int64_t polls);
// How many polls the program has made since the run started: where a recording notes each
// input, so that a replay gives it at the same point of the program.
int64_t pollCount();
// True when the program's end was thrown by its last poll (the events ran out, the close
// button, a signal), false when the program ended itself after that poll's input.
bool endedInPoll();
// The program waits: headless, the virtual clock moves on by `seconds`; in real time the
// backend idles that long (input still arrives into the buffer).
void waitSeconds(double seconds);

// Seconds since the run started, on the run's clock (virtual when headless).
double clockSeconds();
// The civil time now, in seconds since 1970-01-01 (the clock's start plus clockSeconds()).
double civilSeconds();

}  // namespace zavo
