// The transcript: every byte the console prints, in order, with "\n" where a line was ended.
// It is written to its file as it comes and kept nowhere else, so a long run costs no memory.
#pragma once

#include <string>
#include <string_view>

namespace zavo {

// Starts writing the transcript to a file; false when the file cannot be written. Without an
// open transcript what is printed goes nowhere.
bool openTranscript(const std::string& path);
void closeTranscript();
void transcriptWrite(std::string_view text);
// A run starts over: the open transcript is emptied and written again from its start.
void resetTranscript();

}  // namespace zavo
