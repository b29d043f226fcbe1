#include "console/transcript.h"

#include <unistd.h>

#include <cstdio>

namespace zavo {

namespace {
std::FILE* TranscriptFile = nullptr;
}  // namespace

bool openTranscript(const std::string& path) {
  closeTranscript();
  TranscriptFile = std::fopen(path.c_str(), "wb");
  return TranscriptFile != nullptr;
}

void closeTranscript() {
  if (TranscriptFile) std::fclose(TranscriptFile);
  TranscriptFile = nullptr;
}

// Flushed at once, so that the file holds everything printed even when the run is killed.
void transcriptWrite(std::string_view text) {
  if (!TranscriptFile) return;
  std::fwrite(text.data(), 1, text.size(), TranscriptFile);
  std::fflush(TranscriptFile);
}

void resetTranscript() {
  if (!TranscriptFile) return;
  std::fflush(TranscriptFile);
  if (::ftruncate(::fileno(TranscriptFile), 0) == 0) std::rewind(TranscriptFile);
}

}  // namespace zavo
