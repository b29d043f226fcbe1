// A hook slot filled by owners that come and go: each end gives the slot back to what held it
// before, however the owners nest or are handed on.
#include "console/hook.h"

#include <gtest/gtest.h>

#include <utility>

namespace zavo {
namespace {

using Slot = int (*)();
int outer() {
  return 1;
}
int inner() {
  return 2;
}

TEST(HookScope, NestedOwnersGiveTheSlotBackInTurn) {
  Slot slot = nullptr;
  {
    HookScope<Slot> first(slot, outer);
    EXPECT_EQ(slot, outer);
    {
      HookScope<Slot> second(slot, inner);
      EXPECT_EQ(slot, inner);
    }
    EXPECT_EQ(slot, outer);  // the outer owner has it again, without a check of its own
  }
  EXPECT_EQ(slot, nullptr);
}

// A scope handed to a record (a terminal, a recording) ends once, where the record lets it go.
TEST(HookScope, AScopeHandedOnEndsOnce) {
  Slot slot = nullptr;
  HookScope<Slot> kept;
  EXPECT_FALSE(kept.holds());
  {
    HookScope<Slot> made(slot, outer);
    kept = std::move(made);
  }
  EXPECT_EQ(slot, outer);  // the moved-from scope's end changed nothing
  EXPECT_TRUE(kept.holds());
  // One made over it and moved into it: the slot keeps the new value, and the end gives back
  // what was there before either.
  kept = HookScope<Slot>(slot, inner);
  EXPECT_EQ(slot, inner);
  kept.release();
  EXPECT_EQ(slot, nullptr);
  kept.release();
  EXPECT_EQ(slot, nullptr);
  // An empty scope moved over an owner: the owner lets go.
  HookScope<Slot> first(slot, outer);
  HookScope<Slot> other(slot, inner);
  HookScope<Slot> handed(std::move(other));
  handed = HookScope<Slot>{};
  EXPECT_EQ(slot, outer);
}

}  // namespace
}  // namespace zavo
