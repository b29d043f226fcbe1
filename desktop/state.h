// The desktop's records: the window table, the captured font, which menu counts as open, the
// colour scheme and the status text. They are the fields of one DesktopState, a part of the
// machine (console/machine_part.h) reset as a whole, so that a program run inside a test starts
// from nothing and a field added later cannot be missed by the reset; the code knows each by its
// own name, a reference to its field.
#pragma once

#include <cstdint>
#include <string>

#include "console/dos/files.h"
#include "console/machine_part.h"

namespace zavo {

struct WindowRecord {
  int16_t left, top, right, bottom, depth;

  bool operator==(const WindowRecord&) const = default;
};

struct WindowTableRecord {
  WindowRecord windows[1001];
  int16_t windowCount;

  bool operator==(const WindowTableRecord&) const = default;
};

// A private copy of the console's 8x16 font, read back off the screen at start-up.
struct CapturedFontTables {
  int16_t low[101][9][17];   // codes 0-100 under their own number
  int16_t high[156][9][17];  // codes 101-255 under code - 100
  // The same glyphs as the text draws them: a mask a row (bit 7 the leftmost column) of the
  // pixels whose value is 1, made by the capture.
  uint8_t rowMasks[256][16];

  bool operator==(const CapturedFontTables&) const = default;
};

// Which menu counts as open: a menu is only a picture, and these flags decide what a click on
// one of its entries does.
struct MenuStateRecord {
  int16_t fileMenuOpen, commandsMenuOpen, helpMenuOpen;

  bool operator==(const MenuStateRecord&) const = default;
};

struct ColourSchemeRecord {
  float titleColour, backgroundColour;

  bool operator==(const ColourSchemeRecord&) const = default;
};

// The colour file as the latest reload that read it found it, and the scheme it held then.
struct ColourFileSeenRecord {
  FileStamp stamp;
  ColourSchemeRecord scheme;

  bool operator==(const ColourFileSeenRecord&) const = default;
};

struct DesktopState {
  WindowTableRecord windowTable;
  CapturedFontTables capturedFont;
  MenuStateRecord menuState;
  ColourSchemeRecord colourScheme;
  ColourFileSeenRecord colourFileSeen;
  std::string statusText;  // the one-line message shown in the Status window

  bool operator==(const DesktopState&) const = default;
};
extern MachinePart<DesktopState> DesktopPart;
inline DesktopState& Desktop = DesktopPart.value;

inline WindowTableRecord& WindowTable = DesktopPart.value.windowTable;
inline CapturedFontTables& CapturedFont = DesktopPart.value.capturedFont;
inline MenuStateRecord& MenuState = DesktopPart.value.menuState;
inline ColourSchemeRecord& ColourScheme = DesktopPart.value.colourScheme;
inline ColourFileSeenRecord& ColourFileSeen = DesktopPart.value.colourFileSeen;
inline std::string& StatusText = DesktopPart.value.statusText;

// Every record of the desktop back to nothing: no windows, no font, no menu open.
void resetDesktop();

// What the user set for the run (the command line, the config file), set after the reset that
// starts the run.
struct DesktopSettings {
  std::string contact = "zavo-users@example.org";  // shown on the error screen and welcome window

  bool operator==(const DesktopSettings&) const = default;
};
extern MachinePart<DesktopSettings> SettingsPart;
inline DesktopSettings& Settings = SettingsPart.value;

}  // namespace zavo
