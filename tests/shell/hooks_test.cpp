// The top's hooks under registrations: each holds its procedure while it lives and puts back
// what was there at its end, nested ones in turn, and a reset of the state leaves them alone.
#include "shell/hooks.h"

#include <gtest/gtest.h>

#include "shell/program.h"

namespace zavo {
namespace {

void first() {}
void second() {}
void recordWindows(PointerAction, int16_t, int16_t) {}
void recordClick(int16_t, int16_t) {}

TEST(ShellHooks, ARegistrationPutsBackWhatWasThere) {
  const auto standard = ZoneActions[2].action;
  ASSERT_NE(standard, nullptr);
  {
    const ScopedZoneAction outer(2, first);
    EXPECT_EQ(ZoneActions[2].action, first);
    {
      const ScopedZoneAction inner(2, second);
      EXPECT_EQ(ZoneActions[2].action, second);
      EXPECT_EQ(ZoneActions[3].action, kStandardZoneActions[3].action) << "only its own zone";
    }
    EXPECT_EQ(ZoneActions[2].action, first);
    resetProgramState();
    EXPECT_EQ(ZoneActions[2].action, first) << "a reset leaves the registration in place";
  }
  EXPECT_EQ(ZoneActions[2].action, standard);
  EXPECT_STREQ(ZoneActions[14].statusAfter, "You Ran The ZAVO Scripter.");
}

TEST(ShellHooks, PointerHandlersAreRegisteredAsAWhole) {
  {
    const ScopedPointerHandlers recording({recordWindows, recordClick});
    EXPECT_EQ(MainLoopHandlers.windows, recordWindows);
    EXPECT_EQ(MainLoopHandlers.click, recordClick);
  }
  EXPECT_EQ(MainLoopHandlers.windows, kStandardPointerHandlers.windows);
  EXPECT_EQ(MainLoopHandlers.click, kStandardPointerHandlers.click);
}

}  // namespace
}  // namespace zavo
