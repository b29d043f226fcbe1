// The plain pieces of the web page's backend, tested without a browser: the browser's keys as
// PC keys, and a point on the canvas as a mouse driver position.
#pragma once

#include <string>
#include <string_view>

namespace zavo {

// A key press as the browser names it (KeyboardEvent.key: "a", "A", "ArrowUp", "F1", "Enter")
// with its modifiers, as the PC key text the keyboard buffer takes: typed characters in code
// page 437, Enter, Esc, Backspace, Tab, the extended keys, Ctrl with a letter. Empty for keys
// that mean nothing to a PC (Shift alone, dead keys, characters without a code). The keypad
// without Num Lock arrives already named as the cursor block, as on a PC.
std::string pcKeyOfBrowserKey(std::string_view key, bool ctrl, bool alt, bool meta);

// A position across the canvas, as a fraction of its shown width or height (0 at the left or
// top edge, 1 at the other), as a desktop coordinate in 0 .. size-1.
int desktopCoordinate(double fraction, int size);

}  // namespace zavo
