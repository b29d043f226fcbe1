#include "desktop/state.h"

namespace zavo {

MachinePart<DesktopState> DesktopPart{"desktop", MachineLayer::desktop};
MachinePart<DesktopSettings> SettingsPart{"settings", MachineLayer::desktop};

void resetDesktop() {
  Desktop = {};
}

}  // namespace zavo
