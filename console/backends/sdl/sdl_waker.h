// The window sleeps on the library's event queue, which hears the X server alone. A running host
// program's output must end that sleep as a key does: a thread of its own watches the
// program's descriptor while the window sleeps, and posts an event into the queue when the
// descriptor has something to read (or has hung up).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zavo {

class OutputWaker {
 public:
  // `wakeEvent`: the event type posted into the library's queue.
  explicit OutputWaker(uint32_t wakeEvent);
  ~OutputWaker();
  OutputWaker(const OutputWaker&) = delete;
  OutputWaker& operator=(const OutputWaker&) = delete;

  // The descriptor watched from now on (-1: none). On return the thread no longer looks at the
  // one before, so its owner may close it.
  void watch(int descriptor);
  // True when the watched descriptor can be read now, without sleeping.
  bool readable() const;
  // Around each sleep: armed, the thread posts one event when the descriptor becomes readable;
  // disarmed, it posts none and lets go of the descriptor.
  void arm();
  void disarm();

 private:
  void run();
  void interrupt();

  uint32_t wakeEvent_;
  int cancel_ = -1;  // an event counter whose write interrupts the thread's poll
  mutable std::mutex lock_;
  std::condition_variable changed_;
  int descriptor_ = -1;
  bool armed_ = false;
  bool polling_ = false;  // the thread is in poll() on descriptor_
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace zavo
