// The menu bar and the drop-down menus as pictures. Which menu counts as open is MenuState
// (desktop/state.h); what a click on an entry does is the top's zone table (shell/menus.h).
#pragma once

#include <cstdint>

#include "desktop/state.h"

namespace zavo {

void drawMenuBar();
// A menu title or entry: black, never wrapped, never cut.
void drawMenuText(const char* text, int16_t x, int16_t y);
void drawMenuPanel(float left, float top, float right, float bottom);
// Each redraws the desktop (which closes every menu), marks its menu open and unrolls it.
void openFileMenu();
void openCommandsMenu();
void openHelpMenu();

}  // namespace zavo
