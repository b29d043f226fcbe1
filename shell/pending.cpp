// Pending: the desktop (font, windows, dragging, menus, menu bar). Delete each definition as it
// is written for real.
#include "shell/font.h"
#include "shell/menus.h"
#include "shell/windows.h"
namespace zavo {
CapturedFontTables CapturedFont;
WindowTableRecord WindowTable;
HotZone HotZoneTable[101];
MenuStateRecord MenuState;
void resetCapturedFont() {}
void captureFont() {}
void drawFontText(const std::string&, int16_t&, int16_t&, int16_t&, int16_t&, int16_t&) {}
void resetWindowTable() {}
int16_t createWindow(int16_t, int16_t, int16_t, int16_t, int16_t) { return 0; }
void redrawDesktop() {}
void drawWindow(int16_t) {}
void hitTestWindows(int16_t&, int16_t&, int16_t&) {}
void handleWindowPointer(int16_t&, int16_t&, int16_t&, int16_t&) {}
void resetMenus() {}
void fillHotZoneTable() {}
void drawMenuBar() {}
void drawMenuPanel(float, float, float, float) {}
void openFileMenu() {}
void openCommandsMenu() {}
void openHelpMenu() {}
void dispatchClick(int16_t, int16_t) {}
}  // namespace zavo
