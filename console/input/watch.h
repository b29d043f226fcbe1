// Who hears what the keyboard buffer and the mouse driver are given, as they get it: the
// recorder of console/events while --record runs, nobody otherwise. A group above this one
// installs itself here for as long as a HookScope (console/hook.h) of it lives, so that input/
// includes nothing above it.
#pragma once

#include <string_view>

#include "console/machine_part.h"

namespace zavo {

struct InputWatch {
  void (*key)(std::string_view keyText) = nullptr;
  void (*pointer)(int x, int y) = nullptr;  // only moves that changed the driver's position
  void (*buttons)(int before, int after) = nullptr;
  void (*paste)(std::string_view text) = nullptr;  // the text as the host gave it
  void (*wheel)(int steps) = nullptr;

  bool operator==(const InputWatch&) const = default;
};

// The watch in use; an empty one hears nothing.
extern MachinePart<InputWatch> WatchPart;
inline InputWatch& Watch = WatchPart.value;

}  // namespace zavo
