// The manual pages of the Help menu: a fixed table of one-line answers.
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "console/ascii.h"
#include "console/display/text.h"
#include "console/input/keyboard.h"

namespace zavo {

namespace {

struct ManualPage {
  std::string_view name, text;
};

// Lookup compares against upper-cased input, so a name with a lower-case letter here could never
// be found.
constexpr ManualPage kManualPages[] = {
    {"GUI", "A gui is a Graphical User Interface."},
    {"COMPILER", "Turns Programming code into machine code"},
    {"EXIT", "Exits ZAVO."},
    {"ABOUT", "By: The ZAVO Developers."},
    {"COMMAND PROMPT", "Runs a DOS shell."},
};

}  // namespace

void lookUpManualPage() {
  setTextViewport(29, 30);
  setTextColour(15);
  std::string name = asciiUpperCase(inputField("Manual Page To Look Up", true));
  for (const ManualPage& page : kManualPages) {
    // The whole name must match: "exit" finds EXIT, while "command" does not find COMMAND PROMPT,
    // and an unknown name ends the loop with nothing printed.
    if (name == page.name) {
      printLine(page.text);
      break;
    }
  }
  setTextViewport(1, 30);
}

}  // namespace zavo
