#include "console/transcript.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/machine_part.h"

namespace zavo {

namespace {
// The file and the capture belong to the run around the machine: a reset empties them and
// keeps them.
struct TranscriptState {
  std::FILE* file = nullptr;
  bool failed = false;  // a write did not reach the file whole
  std::string* capture = nullptr;

  bool operator==(const TranscriptState&) const = default;
};

MachinePart<TranscriptState> TranscriptPart{"transcript", MachineLayer::root, resetTranscript};
std::FILE*& TranscriptFile = TranscriptPart.value.file;
bool& TranscriptFailed = TranscriptPart.value.failed;
std::string*& Capture = TranscriptPart.value.capture;
}  // namespace

Opened openTranscript(const std::string& path) {
  closeTranscript();
  TranscriptFailed = false;
  TranscriptFile = std::fopen(path.c_str(), "wb");
  return {TranscriptFile ? 0 : errno};
}

bool closeTranscript() {
  if (TranscriptFile && std::fclose(TranscriptFile) != 0) TranscriptFailed = true;
  TranscriptFile = nullptr;
  return !TranscriptFailed;
}

// Flushed at once, so that the file holds everything printed even when the run is killed.
void transcriptWrite(std::string_view text) {
  if (text.empty()) return;  // an empty view may have no bytes behind it at all
  if (Capture) Capture->append(text);
  if (!TranscriptFile) return;
  if (std::fwrite(text.data(), 1, text.size(), TranscriptFile) != text.size() ||
      std::fflush(TranscriptFile) != 0) {
    TranscriptFailed = true;
  }
}

bool transcriptWanted() {
  return Capture || TranscriptFile;
}

void resetTranscript() {
  if (Capture) Capture->clear();
  if (!TranscriptFile) return;
  std::fflush(TranscriptFile);
  if (::ftruncate(::fileno(TranscriptFile), 0) == 0) std::rewind(TranscriptFile);
}

}  // namespace zavo

namespace zavo {

void captureTranscript(std::string* into) {
  Capture = into;
}

}  // namespace zavo
