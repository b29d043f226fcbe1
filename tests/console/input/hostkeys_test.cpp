#include "console/input/hostkeys.h"

#include <gtest/gtest.h>

namespace zavo {
namespace {

// The window and the page read the same table: every host key, its neighbours that stay the
// machine's, and which rule wins where two could.
TEST(HostKeys, EachKeyWithItsModifiers) {
  constexpr HeldModifiers none{}, ctrl{true}, alt{false, true}, shift{false, false, true},
      meta{false, false, false, true}, ctrlShift{true, false, true}, ctrlAlt{true, true},
      shiftAlt{false, true, true}, ctrlMeta{true, false, false, true};
  struct Case {
    HostKey key;
    HeldModifiers held;
    HostAction action;
  } cases[] = {
      {HostKey::f12, none, HostAction::screenshot},
      {HostKey::f12, shift, HostAction::screenshot},
      {HostKey::f12, alt, HostAction::clip},
      {HostKey::f12, ctrlAlt, HostAction::clip},  // Alt is read before Ctrl
      {HostKey::f12, ctrl, HostAction::mute},
      {HostKey::enter, alt, HostAction::fullScreen},
      {HostKey::enter, ctrlAlt, HostAction::fullScreen},
      {HostKey::enter, none, HostAction::none},
      {HostKey::enter, ctrl, HostAction::none},
      {HostKey::pause, none, HostAction::pause},
      {HostKey::pause, ctrl, HostAction::none},  // Ctrl+Break, the program's
      {HostKey::insert, shift, HostAction::paste},
      {HostKey::insert, shiftAlt, HostAction::paste},
      {HostKey::insert, ctrlShift, HostAction::none},
      {HostKey::insert, none, HostAction::none},
      {HostKey::v, ctrlShift, HostAction::paste},
      {HostKey::v, ctrl, HostAction::none},  // Ctrl+V stays the program's key
      {HostKey::v, meta, HostAction::paste},
      {HostKey::v, ctrlMeta, HostAction::none},
      {HostKey::v, none, HostAction::none},
      {HostKey::other, alt, HostAction::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostActionOf(c.key, c.held), c.action)
        << "key " << static_cast<int>(c.key) << " ctrl " << c.held.ctrl << " alt " << c.held.alt
        << " shift " << c.held.shift << " meta " << c.held.meta;
  }
}

// A paste held down pastes again; the other actions happen once a press. Only full screen and
// the screenshot leave a pause as it is.
TEST(HostKeys, RepeatsAndPause) {
  struct Case {
    HostAction action;
    bool repeats, whilePaused;
  } cases[] = {
      {HostAction::screenshot, false, true}, {HostAction::clip, false, false},
      {HostAction::mute, false, false},      {HostAction::fullScreen, false, true},
      {HostAction::pause, false, false},     {HostAction::paste, true, false},
      {HostAction::none, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostActionRepeats(c.action), c.repeats) << static_cast<int>(c.action);
    EXPECT_EQ(hostActionWhilePaused(c.action), c.whilePaused) << static_cast<int>(c.action);
  }
}

}  // namespace
}  // namespace zavo
