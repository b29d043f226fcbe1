#include "console/transcript.h"

#include <cstdio>

namespace zavo {

namespace {
std::string Transcript;
std::FILE* TranscriptFile = nullptr;
}  // namespace

bool openTranscript(const std::string& path) {
  closeTranscript();
  if (path.empty()) return true;
  TranscriptFile = std::fopen(path.c_str(), "wb");
  return TranscriptFile != nullptr;
}

void closeTranscript() {
  if (TranscriptFile) std::fclose(TranscriptFile);
  TranscriptFile = nullptr;
}

void transcriptWrite(std::string_view text) {
  Transcript.append(text);
  if (TranscriptFile) {
    std::fwrite(text.data(), 1, text.size(), TranscriptFile);
    std::fflush(TranscriptFile);
  }
}

const std::string& transcriptText() {
  return Transcript;
}

void resetTranscript() {
  Transcript.clear();
}

}  // namespace zavo
