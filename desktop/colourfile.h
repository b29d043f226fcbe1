// The colour scheme and its file "zavo.dat".
#pragma once

#include "desktop/state.h"

namespace zavo {

void reloadColourScheme();
// Writes the scheme; `beforeClose` runs once it is in the file, before every channel is closed
// (the dialog prints its confirmation there, so a save that failed is never confirmed).
void saveColourScheme(void (*beforeClose)() = nullptr);

}  // namespace zavo
