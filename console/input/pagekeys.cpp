#include "console/input/pagekeys.h"

namespace zavo {

MachinePart<LineEditorKeys> PageKeysPart{"page keys", MachineLayer::input};

}  // namespace zavo
