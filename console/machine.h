// The machine switched off and on: every device of the console back to its state at power-on,
// so that tests can run many programs in one process.
#pragma once

namespace zavo {

void resetMachine();

}  // namespace zavo
