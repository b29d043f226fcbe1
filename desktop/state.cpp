#include "desktop/state.h"

namespace zavo {

DesktopState Desktop;
DesktopSettings Settings;

void resetDesktop() {
  Desktop = {};
}

}  // namespace zavo
