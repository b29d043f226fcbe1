#include "console/transcript.h"

#include <cstdio>

namespace zavo {

namespace {
std::string Transcript;
std::FILE* TranscriptFile = nullptr;
bool TranscriptFailed = false;  // a write did not reach the file whole
}  // namespace

bool openTranscript(const std::string& path) {
  closeTranscript();
  TranscriptFailed = false;
  if (path.empty()) return true;
  TranscriptFile = std::fopen(path.c_str(), "wb");
  return TranscriptFile != nullptr;
}

bool closeTranscript() {
  if (TranscriptFile && std::fclose(TranscriptFile) != 0) TranscriptFailed = true;
  TranscriptFile = nullptr;
  return !TranscriptFailed;
}

void transcriptWrite(std::string_view text) {
  Transcript.append(text);
  if (TranscriptFile) {
    if (std::fwrite(text.data(), 1, text.size(), TranscriptFile) != text.size() ||
        std::fflush(TranscriptFile) != 0) {
      TranscriptFailed = true;
    }
  }
}

const std::string& transcriptText() {
  return Transcript;
}

void resetTranscript() {
  Transcript.clear();
}

}  // namespace zavo
