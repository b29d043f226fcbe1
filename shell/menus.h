// The hot zones and the click dispatch: where a click lands and which command it runs.
#pragma once

#include <cstdint>

#include "shell/state.h"

namespace zavo {

void fillHotZoneTable();  // entries 1-15, done by start-up
void dispatchClick(int16_t x, int16_t y);

}  // namespace zavo
