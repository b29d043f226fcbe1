// libFuzzer over showGifPicture on arbitrary bytes. The bytes become a picture file in a
// folder of the fuzzer's own; a run ends as the program's runs end (the picture shown, the
// program ended by a refused header, a runtime error from a stream that runs dry), and
// anything else (a crash, a sanitizer report, a hang) is a fault.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/pacing.h"
#include "console/transcript.h"
#include "gif/gif.h"

namespace {

std::filesystem::path Folder;
// The fuzzer's own folder: its corpus and artifact names are relative to it.
std::filesystem::path StartFolder;

// A headless backend with no events: should anything wait for a key, its first poll ends
// the run (ProgramEnd 2) instead of blocking.
zavo::HeadlessBackend QuietBackend;

void removeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(Folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string name = (std::filesystem::temp_directory_path() / "zavo-gif-fuzz-XXXXXX").string();
  if (!mkdtemp(name.data())) {
    std::perror("gif_fuzz: no temporary folder");
    std::exit(1);
  }
  Folder = name;
  StartFolder = std::filesystem::current_path();
  std::atexit(removeFolder);
  zavo::setBackend(&QuietBackend);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::current_path(Folder);
  {
    std::ofstream out("f.gif", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  zavo::resetVga();
  zavo::resetPacing();
  zavo::resetTranscript();
  try {
    zavo::showGifPicture("f.gif");
  } catch (const zavo::RuntimeError&) {
  } catch (const zavo::ProgramEnd&) {
  }
  // A stream that runs dry leaves channel 1 open, as the program's error recovery expects.
  zavo::closeAllFiles();
  std::filesystem::current_path(StartFolder);
  return 0;
}
