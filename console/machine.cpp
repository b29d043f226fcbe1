// The reset that walks the list of the machine's parts (machine_part.h).
#include "console/machine.h"

#include "console/machine_part.h"

namespace zavo {

void resetMachine() {
  for (MachinePartLink* part = firstMachinePart(); part; part = part->next()) part->reset();
}

}  // namespace zavo
