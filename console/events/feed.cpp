#include "console/events/feed.h"

#include <algorithm>

#include "console/display/screenshot.h"
#include "console/error.h"
#include "console/events/recorder.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/pacing.h"

namespace zavo {

void EventFeed::atPoll() {
  for (;;) {
    if (next_ >= events_.size()) throw ProgramEnd{2};
    const InputEvent& event = events_[next_];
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
        ++next_;
        break;
      case InputEvent::Kind::shot: {
        std::filesystem::path file = event.file;
        if (file.is_relative()) file = shotFolder / file;
        saveScreenshot(file);
        recordShot(event.file);
        ++next_;
        if (afterShot) afterShot(event.file, file);
        break;
      }
      case InputEvent::Kind::poll:
        if (pollCount() < event.poll) return;
        ++next_;
        // A recording ends with the poll at which its session ended.
        if (next_ >= events_.size()) throw ProgramEnd{2};
        continue;
      case InputEvent::Kind::clock:
      case InputEvent::Kind::speed:
        ++next_;
        continue;
      case InputEvent::Kind::move:
        mouseMoveTo(event.x, event.y);
        break;
      case InputEvent::Kind::down:
        mouseSetButtons(Mouse.buttons | event.button);
        break;
      case InputEvent::Kind::up:
        mouseSetButtons(Mouse.buttons & ~event.button);
        break;
      case InputEvent::Kind::key:
        pushKey(event.key);
        break;
    }
    if (event.kind != InputEvent::Kind::wait && event.kind != InputEvent::Kind::shot) {
      ++next_;
      if (!event.together || next_ >= events_.size()) return;
      continue;
    }
    // After a wait or a shot, the last line dealt with ends the run at the next poll.
    if (next_ >= events_.size()) return;
  }
}

int64_t EventFeed::quietPolls() const {
  if (next_ >= events_.size()) return 0;
  const InputEvent& event = events_[next_];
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
