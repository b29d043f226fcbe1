// A hook slot filled for as long as its owner lives: the slot (a listener, a watch, a taker
// of keys) gets the owner's value, and the owner's end puts back what was there before. Owners
// nest: an inner one gives the slot back to the outer one, so no owner has to check whether the
// slot is still its own before it lets go.
#pragma once

#include <utility>

namespace zavo {

template <class Slot>
class HookScope {
 public:
  HookScope() = default;  // fills nothing
  HookScope(Slot& slot, Slot value) : slot_(&slot), before_(slot) { slot = value; }
  HookScope(HookScope&& other) noexcept
      : slot_(std::exchange(other.slot_, nullptr)), before_(other.before_) {}
  // This owner lets go and the other takes over. When both fill the same slot, the other was
  // made over this one: the slot keeps the other's value, and the end gives back what was there
  // before this one.
  HookScope& operator=(HookScope&& other) noexcept {
    if (this == &other) return *this;
    if (slot_ && slot_ == other.slot_) {
      other.slot_ = nullptr;
      return *this;
    }
    release();
    slot_ = std::exchange(other.slot_, nullptr);
    before_ = other.before_;
    return *this;
  }
  ~HookScope() { release(); }

  // Puts back what the slot held before; nothing when this fills no slot (any more).
  void release() {
    if (slot_) *std::exchange(slot_, nullptr) = before_;
  }
  bool holds() const { return slot_ != nullptr; }

  // Two scopes are alike when they fill the same slot, or none.
  bool operator==(const HookScope& other) const { return slot_ == other.slot_; }

 private:
  Slot* slot_ = nullptr;
  Slot before_{};
};

}  // namespace zavo
