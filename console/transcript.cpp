#include "console/transcript.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zavo {

namespace {
std::FILE* TranscriptFile = nullptr;
bool TranscriptFailed = false;  // a write did not reach the file whole
std::string* Capture = nullptr;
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
