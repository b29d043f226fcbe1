// The transcript: every byte the console prints, in order, with "\n" where a line was ended.
#pragma once

#include <string>
#include <string_view>

namespace zavo {

// Starts writing the transcript to a file (empty path: to memory only).
bool openTranscript(const std::string& path);  // false when the file cannot be written
// False when some of the transcript could not be written.
bool closeTranscript();
void transcriptWrite(std::string_view text);
// What was written since the start (kept in memory for tests).
const std::string& transcriptText();
void resetTranscript();

}  // namespace zavo
