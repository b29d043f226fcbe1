// The text viewer.
#pragma once

namespace zavo {

void viewTextFile();

}  // namespace zavo
