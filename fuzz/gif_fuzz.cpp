// libFuzzer over the picture display on arbitrary bytes, read straight from memory. A run ends
// as the program's runs end (the picture shown, the program ended by a refused header, a runtime
// error from a stream that runs dry), and anything else (a crash, a sanitizer report, a hang) is
// a fault.
#include <cstdint>
#include <span>

#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/error.h"
#include "console/machine.h"
#include "gif/bytes.h"
#include "gif/gif.h"
#include "gif/lzw.h"

namespace {

// A headless backend with no events: should anything wait for a key, its first poll ends
// the run (ProgramEnd 2) instead of blocking.
zavo::HeadlessBackend QuietBackend;

// The machine and the decoder back to their state at start-up, as between the program's runs.
void resetState() {
  zavo::resetMachine();
  zavo::resetGifDecoder();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zavo::setBackend(&QuietBackend);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  resetState();
  zavo::ByteSource source = zavo::spanSource(std::span<const uint8_t>(data, size));
  try {
    zavo::showGif(source);
  } catch (const zavo::RuntimeError&) {
  } catch (const zavo::ProgramEnd&) {
  }
  return 0;
}
