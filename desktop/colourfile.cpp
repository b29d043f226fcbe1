// The colour scheme lives only in "zavo.dat": two numbers, the title colour and the
// background colour, one a line in the written number form.
#include "desktop/colourfile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "console/dos/files.h"
#include "console/dos/numbers.h"
#include "console/dos/safefile.h"
#include "console/error.h"

namespace zavo {

namespace {

constexpr const char* kColourFile = "zavo.dat";
constexpr int kChannel = 1;

// Byte for byte what two writeNumber calls give. The file is replaced whole (safefile.h), so a
// kill, a full disk or a stray file beside it never costs the scheme; and a redraw that finds
// the very same bytes in the file, as nearly every one does, writes nothing.
std::string schemeText() {
  return numberText(ColourScheme.titleColour) + "\r\n" + numberText(ColourScheme.backgroundColour) +
         "\r\n";
}

// Says on standard error why a colour file that is a link out of the drives is refused: the
// screen shows only "Path not found", and the user who linked it wants to know which file.
template <typename Act>
void refusingLinksOut(Act act) {
  try {
    act();
  } catch (const RuntimeError& error) {
    // The program's current folder is the one it reads the colour file from.
    std::error_code ignored;
    if (error.number() == kPathNotFound && std::filesystem::is_symlink(kColourFile, ignored))
      std::fprintf(stderr, "zavo: %s is a link that leads out of the drives; it is not followed\n",
                   kColourFile);
    throw;
  }
}

void reloadUnguarded() {
  // Every window drawing reloads, and the file is nearly always as the previous reload left
  // it: holding the written form of what it read (else that reload rewrote it, and it is
  // another file now). Read again, it would give the same numbers; written back, the same
  // bytes over themselves. So a file the host says is unchanged costs one question, not ten.
  if (!channelInUse(kChannel) && unchangedSince(kColourFile, ColourFileSeen.stamp)) {
    ColourScheme = ColourFileSeen.scheme;
    closeAllFiles();
    return;
  }
  openFile(kColourFile, FileMode::input, kChannel);
  const FileStamp stamp = fileStamp(kChannel);
  ColourScheme.titleColour = readNumber(kChannel);
  ColourScheme.backgroundColour = readNumber(kChannel);
  closeAllFiles();
  replaceFileContent(kColourFile, schemeText());
  ColourFileSeen = {stamp, ColourScheme};
}

}  // namespace

void reloadColourScheme() {
  refusingLinksOut(reloadUnguarded);
}

void saveColourScheme(void (*beforeClose)()) {
  // The confirmation follows the write: a save that failed confirms nothing.
  refusingLinksOut([] { replaceFileContent(kColourFile, schemeText()); });
  if (beforeClose) beforeClose();
  closeAllFiles();
}

}  // namespace zavo
