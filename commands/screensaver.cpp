// The screen saver: pixels of random colours over a blank screen until a key is pressed.
#include <cmath>
#include <string>

#include "commands/commands.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/input/keyboard.h"
#include "console/rounding.h"
#include "console/services.h"
#include "desktop/windows.h"

namespace zavo {

// The points range over 1 to 6400 in both directions, ten times the screen: most land off it
// and are clipped, which is what makes the dots appear slowly. The key is read at the top of
// each pass, so one more point follows it; the key itself is dropped.
void runScreenSaver() {
  clearScreen(2);
  for (;;) {
    std::string key = pollKey();
    float x = std::floor(randomNumber() * 6400) + 1;
    float y = std::floor(randomNumber() * 6400) + 1;
    float colour = std::floor(randomNumber() * 15) + 1;
    plot(x, y, roundToInt(colour));
    if (!key.empty()) break;
  }
  StatusText = "You Ran the screensaver";
  redrawDesktop();
}

}  // namespace zavo
