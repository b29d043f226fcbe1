// libFuzzer over the terminal of host programs: arbitrary program output through the guard into
// libvterm and the drawing of its cells, in each screen mode's grid. The first byte picks the
// mode (12, 0 or 13) and the second where the output is split into two reads. Besides a crash,
// a sanitizer report or a hang, a fault is a terminal that no longer shows what comes after a
// reset.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/display/vga.h"
#include "console/machine.h"
#include "console/terminal/terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static constexpr int kModes[] = {12, 0, 13};
  const int mode = kModes[data[0] % 3];
  const std::string_view output(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t split = output.empty() ? 0 : data[1] % (output.size() + 1);
  zavo::resetMachine();
  zavo::setScreenMode(mode);
  // The terminal's answers to the program go nowhere: no program reads them here.
  zavo::openTerminal([](std::string_view) {});
  zavo::terminalOutput(output.substr(0, split));
  zavo::terminalOutput(output.substr(split));
  // Whatever sequence the output left unfinished, ESC ends it and a full reset follows.
  zavo::terminalOutput(
      "\x1b"
      "c"
      "Z");
  if (mode == 0 && zavo::Vga.pages[zavo::Vga.activePage][0].character != 'Z') std::abort();
  zavo::closeTerminal();
  return 0;
}
