// The colour scheme lives only in "zavo.dat": two numbers, the title colour and the
// background colour, one a line in the written number form.
#include "commands/colourfile.h"

#include "console/dos/files.h"
#include "console/dos/numbers.h"
#include "console/dos/safefile.h"

namespace zavo {

ColourSchemeRecord ColourScheme;

namespace {

constexpr const char* kColourFile = "zavo.dat";
// The new scheme is written here first and then renamed over the colour file, so that a kill
// or a full disk in the middle of a rewrite leaves the old scheme in place.
constexpr const char* kColourFileReplacement = "zavo.$$$";
constexpr int kChannel = 1;

// Both lines in one write, byte for byte what two writeNumber calls give: the rewrite at every
// window drawing is spared a system call.
void writeScheme() {
  writeLine(kChannel, numberText(ColourScheme.titleColour) + "\r\n" +
                          numberText(ColourScheme.backgroundColour));
}

}  // namespace

void resetColourScheme() {
  ColourScheme = {0, 0};
}

void reloadColourScheme() {
  openFile(kColourFile, FileMode::input, kChannel);
  ColourScheme.titleColour = readNumber(kChannel);
  ColourScheme.backgroundColour = readNumber(kChannel);
  closeAllFiles();
  openFile(kColourFileReplacement, FileMode::output, kChannel);
  writeScheme();
  closeAllFiles();
  replaceFile(kColourFileReplacement, kColourFile);
}

void saveColourScheme(void (*beforeClose)()) {
  openFile(kColourFileReplacement, FileMode::output, kChannel);
  writeScheme();
  if (beforeClose) beforeClose();
  closeAllFiles();
  replaceFile(kColourFileReplacement, kColourFile);
}

}  // namespace zavo
