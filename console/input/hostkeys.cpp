#include "console/input/hostkeys.h"

namespace zavo {

namespace {

// A modifier a rule asks for, forbids, or leaves free.
enum class Held : unsigned char { any, yes, no };

struct HostKeyRule {
  HostKey key;
  Held ctrl, alt, shift, meta;
  HostAction action;
  bool repeats;      // done again on the key's repeats
  bool whilePaused;  // done while paused, which goes on
};

constexpr Held A = Held::any, Y = Held::yes, N = Held::no;

// Read from the top: the first rule that matches wins (Ctrl+Alt+F12 is a clip).
constexpr HostKeyRule kHostKeys[] = {
    {HostKey::insert, N, A, Y, A, HostAction::paste, true, false},
    {HostKey::v, Y, A, Y, A, HostAction::paste, true, false},
    {HostKey::v, N, A, A, Y, HostAction::paste, true, false},
    {HostKey::enter, A, Y, A, A, HostAction::fullScreen, false, true},
    {HostKey::f12, A, Y, A, A, HostAction::clip, false, false},
    {HostKey::f12, Y, A, A, A, HostAction::mute, false, false},
    {HostKey::f12, A, A, A, A, HostAction::screenshot, false, true},
    {HostKey::pause, N, A, A, A, HostAction::pause, false, false},
};

bool fits(Held wanted, bool held) {
  return wanted == Held::any || (wanted == Held::yes) == held;
}

const HostKeyRule* ruleOf(HostAction action) {
  for (const HostKeyRule& rule : kHostKeys) {
    if (rule.action == action) return &rule;
  }
  return nullptr;
}

}  // namespace

HostAction hostActionOf(HostKey key, const HeldModifiers& held) {
  for (const HostKeyRule& rule : kHostKeys) {
    if (rule.key == key && fits(rule.ctrl, held.ctrl) && fits(rule.alt, held.alt) &&
        fits(rule.shift, held.shift) && fits(rule.meta, held.meta))
      return rule.action;
  }
  return HostAction::none;
}

bool hostActionRepeats(HostAction action) {
  const HostKeyRule* rule = ruleOf(action);
  return rule && rule->repeats;
}

bool hostActionWhilePaused(HostAction action) {
  const HostKeyRule* rule = ruleOf(action);
  return rule && rule->whilePaused;
}

}  // namespace zavo
