// What the decoder tests ask of channel 1, through which showGifPicture reads its file.
#pragma once

#include "console/dos/files.h"
#include "console/error.h"

namespace zavo::testing {

// Whether a file is still open on channel 1: a picture that returns closes it, one whose data
// run dry leaves it open for the program's error recovery.
inline bool channelOneOpen() {
  try {
    atEnd(1);
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

}  // namespace zavo::testing
