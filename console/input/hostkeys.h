// The host's own keys: those the window and the page take for themselves and never give the
// machine (a PC had none of these actions). One table for both, so that the same key does the
// same thing wherever the program runs; each backend names its keys in these terms and does
// the action its own way, or leaves it when it cannot (the page makes no clips).
#pragma once

namespace zavo {

// The keys that can be host keys; every other key is the machine's.
enum class HostKey { other, f12, enter, pause, insert, v };

// The modifiers held with a key. `meta` is the browser's Command key; the window leaves it
// false (Super belongs to the desktop there).
struct HeldModifiers {
  bool ctrl = false, alt = false, shift = false, meta = false;
};

enum class HostAction {
  none,        // the machine's key
  screenshot,  // F12
  clip,        // Alt+F12: start or stop a GIF clip
  mute,        // Ctrl+F12: sound off and on
  fullScreen,  // Alt+Enter
  pause,       // Pause (with Ctrl it is Break, the machine's)
  paste,       // Shift+Insert, Ctrl+Shift+V, Command+V: the clipboard typed in
};

// The action of a key with these modifiers, by the first rule of the table that matches.
HostAction hostActionOf(HostKey key, const HeldModifiers& held);
// Whether the action is done again while the key repeats (held down); the others happen once
// a press, their repeats swallowed.
bool hostActionRepeats(HostAction action);
// Whether the action is done while the machine is paused, the pause going on; any other key
// ends the pause.
bool hostActionWhilePaused(HostAction action);

}  // namespace zavo
