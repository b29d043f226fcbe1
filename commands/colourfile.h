// The colour scheme and its file "zavo.dat".
#pragma once

namespace zavo {

struct ColourSchemeRecord {
  float titleColour, backgroundColour;
};
extern ColourSchemeRecord ColourScheme;

void resetColourScheme();
void reloadColourScheme();
// Writes the scheme; `beforeClose` runs between the writes and the closing of the file (the
// dialog prints its confirmation there).
void saveColourScheme(void (*beforeClose)() = nullptr);

}  // namespace zavo
