#include "console/input/watch.h"

namespace zavo {

MachinePart<InputWatch> WatchPart{"input watch", MachineLayer::input};

}  // namespace zavo
