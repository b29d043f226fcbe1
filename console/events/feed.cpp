#include "console/events/feed.h"

#include <algorithm>
#include <cstdio>

#include "console/capture/screenshot.h"
#include "console/error.h"
#include "console/events/recorder.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/pacing.h"

namespace zavo {

const InputEvent* EventFeed::current() {
  if (events_.empty() && reader_) reader_->readLine(events_);
  return events_.empty() ? nullptr : &events_.front();
}

// A shot that cannot be saved (a folder not writable, a full disk) costs that picture, not the
// run: the other outputs still come out whole.
void EventFeed::takeShot(const InputEvent& event) {
  std::filesystem::path file = event.file;
  if (file.is_relative()) file = shotFolder / file;
  try {
    saveScreenshot(file);
  } catch (const std::exception& error) {
    const std::string problem = "events line " + std::to_string(event.line) + ": " + error.what();
    if (shotFailed) {
      shotFailed(problem);
    } else {
      std::fprintf(stderr, "zavo: %s\n", problem.c_str());
    }
    return;
  }
  recordShot(event.file);
  if (afterShot) afterShot(event.file, file);
}

void EventFeed::atPoll() {
  for (;;) {
    if (!current()) throw ProgramEnd{kEventsRanOut};
    // A copy: dealing with it may read the next line into the queue.
    const InputEvent event = *current();
    switch (event.kind) {
      case InputEvent::Kind::wait:
        if (!waiting_) {
          waiting_ = true;
          waitFrom_ = clockSeconds();
          waitUntil_ = waitFrom_ + event.ms / 1000.0;
        }
        if (clockSeconds() < waitUntil_) {
          // With no key waiting to be taken, a program that only polls sees nothing new
          // until the wait is over.
          if (!keyWaiting()) skipQuietPolls(waitFrom_, waitUntil_);
          return;
        }
        waiting_ = false;
        advance();
        break;
      case InputEvent::Kind::shot:
        advance();
        takeShot(event);
        break;
      case InputEvent::Kind::poll:
        if (pollCount() < event.poll) return;
        advance();
        // A recording ends with the poll at which its session ended.
        if (!current()) throw ProgramEnd{kEventsRanOut};
        continue;
      case InputEvent::Kind::clock:
      case InputEvent::Kind::speed:
        advance();
        continue;
      case InputEvent::Kind::end:
        // The poll line before it is the first the recorded session did not make whole.
        throw ProgramEnd{event.status};
      case InputEvent::Kind::move:
        mouseMoveTo(event.x, event.y);
        break;
      case InputEvent::Kind::down:
        Mouse.shift = event.shift;
        mouseSetButtons(Mouse.buttons | event.button);
        break;
      case InputEvent::Kind::up:
        Mouse.shift = event.shift;
        mouseSetButtons(Mouse.buttons & ~event.button);
        break;
      case InputEvent::Kind::wheel:
        Mouse.shift = event.shift;
        mouseWheel(event.wheel);
        break;
      case InputEvent::Kind::key:
        pushKey(event.key);
        break;
      case InputEvent::Kind::paste:
        pasteText(event.key);
        break;
    }
    if (event.kind != InputEvent::Kind::wait && event.kind != InputEvent::Kind::shot) {
      advance();
      if (!event.together || !current()) return;
      continue;
    }
    // After a wait or a shot, the last line dealt with ends the run at the next poll.
    if (!current()) return;
  }
}

int64_t EventFeed::quietPolls() {
  if (!current()) return 0;
  const InputEvent& event = *current();
  if (event.kind == InputEvent::Kind::poll)
    return std::max<int64_t>(0, event.poll - pollCount() - 1);
  if (event.kind != InputEvent::Kind::wait || !waiting_) return 0;
  // The clock only moves on: the last poll still before the wait's end, found by halving.
  int64_t below = 0, above = 1;
  while (clockAfterPolls(above) < waitUntil_) {
    below = above;
    above *= 2;
  }
  while (above - below > 1) {
    const int64_t middle = below + (above - below) / 2;
    (clockAfterPolls(middle) < waitUntil_ ? below : above) = middle;
  }
  return below;
}

}  // namespace zavo
