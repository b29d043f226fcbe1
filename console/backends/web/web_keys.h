// The plain pieces of the web page's backend, tested without a browser: the browser's keys as
// PC keys, and a point on the canvas as a mouse driver position.
#pragma once

#include <string>
#include <string_view>

#include "console/input/hostkeys.h"

namespace zavo {

// The modifiers held with a key, as the browser reports them.
struct BrowserModifiers {
  bool ctrl = false, alt = false, shift = false, meta = false;
};

// A key press as the browser names it (KeyboardEvent.key: "a", "A", "ArrowUp", "F1", "Enter";
// KeyboardEvent.code: "KeyA", "Digit1") as the PC key text the keyboard buffer takes, by the
// window's rules: typed characters in code page 437; the named keys and F1-F11 with one
// modifier at a time (Ctrl over Alt over Shift), as the events file's `ctrl+`, `alt+`,
// `shift+` names give them; Ctrl or Alt with a character key as its PC code (Ctrl with Alt is
// AltGr, which types). Empty for keys that mean nothing to a PC (Shift alone, dead keys,
// characters without a code, the system's own shortcuts). The keypad without Num Lock arrives
// already named as the cursor block, as on a PC.
std::string pcKeyOfBrowserKey(std::string_view key, std::string_view code,
                              const BrowserModifiers& held);

// The browser's key as one of the host keys' (console/input/hostkeys), by its name or, for a
// letter, its place on the keyboard.
HostKey hostKeyOfBrowserKey(std::string_view key, std::string_view code);

// A position across the canvas, as a fraction of its shown width or height (0 at the left or
// top edge, 1 at the other), as a desktop coordinate in 0 .. size-1.
int desktopCoordinate(double fraction, int size);

}  // namespace zavo
