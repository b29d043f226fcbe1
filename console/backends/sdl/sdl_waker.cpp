/*
 * Posts a library event when a watched descriptor becomes readable or hangs up, from a thread that
 * sleeps in poll(). The lock guards the state shared with that thread but is released during the
 * poll, so an event counter polled beside the descriptor calls the thread back. One arming gives
 * at most one event.
 */
#include "console/backends/sdl/sdl_waker.h"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace zavo {

OutputWaker::OutputWaker(uint32_t wakeEvent)
    : wakeEvent_(wakeEvent), cancel_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // Without the counter no thread starts, and arm() then does nothing.
  if (cancel_ >= 0) thread_ = std::thread([this] { run(); });
}

OutputWaker::~OutputWaker() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    quit_ = true;
  }
  interrupt();
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (cancel_ >= 0) close(cancel_);
}

void OutputWaker::interrupt() {
  const uint64_t one = 1;
  if (cancel_ >= 0) {
    ssize_t ignored = write(cancel_, &one, sizeof one);
    (void)ignored;
  }
}

void OutputWaker::watch(int descriptor) {
  std::unique_lock<std::mutex> hold(lock_);
  descriptor_ = descriptor;
  armed_ = false;
  if (polling_) interrupt();
  // Waiting releases the lock, so run() can take it and clear polling_; armed_ is already false,
  // so the old descriptor posts nothing.
  changed_.wait(hold, [this] { return !polling_; });
}

bool OutputWaker::readable() const {
  int descriptor;
  {
    std::lock_guard<std::mutex> hold(lock_);
    descriptor = descriptor_;
  }
  if (descriptor < 0) return false;
  pollfd ready{descriptor, POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0;
}

void OutputWaker::arm() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (descriptor_ < 0 || !thread_.joinable()) return;
    armed_ = true;
  }
  changed_.notify_all();
}

// The thread may already have posted its event: the sleep after this one ends at once, and the
// loop that called it looks at the program's output once more for nothing. Rare, and cheap.
void OutputWaker::disarm() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!armed_) return;
  armed_ = false;
  if (polling_) interrupt();
}

void OutputWaker::run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return quit_ || (armed_ && descriptor_ >= 0); });
    if (quit_) return;
    pollfd ready[2] = {{descriptor_, POLLIN, 0}, {cancel_, POLLIN, 0}};
    polling_ = true;
    // An interrupt() between this unlock and the poll is not lost: the counter stays above zero
    // and the poll returns at once.
    hold.unlock();
    int count;
    do {
      count = ::poll(ready, 2, -1);
    } while (count < 0 && errno == EINTR);
    hold.lock();
    polling_ = false;
    // Reading resets the counter to zero; left standing, it would end each later poll at once.
    if (ready[1].revents) {
      uint64_t counted;
      ssize_t ignored = read(cancel_, &counted, sizeof counted);
      (void)ignored;
    }
    if (armed_ && ready[0].revents) {
      armed_ = false;
      SDL_Event event{};
      event.type = wakeEvent_;
      SDL_PushEvent(&event);
    }
    changed_.notify_all();
  }
}

}  // namespace zavo
