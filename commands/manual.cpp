// The manual pages of the Help menu: a fixed table of one-line answers.
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "console/display/text.h"
#include "console/input/keyboard.h"

namespace zavo {

namespace {

struct ManualPage {
  std::string_view name, text;
};

constexpr ManualPage kManualPages[] = {
    {"GUI", "A gui is a Graphical User Interface."},
    {"COMPILER", "Turns Programming code into machine code"},
    {"EXIT", "Exits ZAVO."},
    {"ABOUT", "By: The ZAVO Developers."},
    {"COMMAND PROMPT", "Runs a DOS shell."},
};

// Only a to z: the PC character set's accented letters keep their case.
std::string upperCaseAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

void lookUpManualPage() {
  setTextViewport(29, 30);
  setTextColour(15);
  std::string name = upperCaseAscii(inputField("Manual Page To Look Up", true));
  for (const ManualPage& page : kManualPages) {
    if (name == page.name) {
      printLine(page.text);
      break;
    }
  }
  setTextViewport(1, 30);
}

}  // namespace zavo
