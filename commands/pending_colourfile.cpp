// Pending: the colour file. Delete as it is written for real.
#include "commands/colourfile.h"
namespace zavo {
ColourSchemeRecord ColourScheme;
void resetColourScheme() {}
void reloadColourScheme() {}
void saveColourScheme(void (*)()) {}
}  // namespace zavo
