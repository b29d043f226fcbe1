// Registrations on the top's hooks: while one lives, its procedure is in the hook's place; its
// end puts back what was there, so that no test (or other caller) has to restore a hook by hand
// and none is left changed by a test that failed half-way. Registrations end in the reverse
// order of their start, as scopes do.
#pragma once

#include <utility>

#include "shell/state.h"

namespace zavo {

// While it lives, `slot` holds `value`; at its end the slot holds again what it held before.
template <typename T>
class ScopedSlot {
 public:
  ScopedSlot(T& slot, T value) : slot_(slot), kept_(std::exchange(slot, value)) {}
  ~ScopedSlot() { slot_ = kept_; }
  ScopedSlot(const ScopedSlot&) = delete;
  ScopedSlot& operator=(const ScopedSlot&) = delete;

 private:
  T& slot_;
  T kept_;
};

// A click in zone `zone` (1-15) runs `action` in place of its command; the menu it needs open,
// and the status text and redraw after it, stay the zone's own.
class ScopedZoneAction {
 public:
  ScopedZoneAction(int zone, void (*action)())
      : slot_(ShellHooks.zoneActions.at(zone).action, action) {}

 private:
  ScopedSlot<void (*)()> slot_;
};

// The main loop hands its pointer events to `handlers`.
class ScopedPointerHandlers {
 public:
  explicit ScopedPointerHandlers(PointerHandlers handlers)
      : slot_(ShellHooks.mainLoopHandlers, handlers) {}

 private:
  ScopedSlot<PointerHandlers> slot_;
};

}  // namespace zavo
