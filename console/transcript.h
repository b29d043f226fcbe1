// The transcript: every byte the console prints, in order, with "\n" where a line was ended.
// It is written to its file as it comes and kept nowhere else, so a long run costs no memory.
#pragma once

#include <string>
#include <string_view>

#include "console/opened.h"

namespace zavo {

// Starts writing the transcript to a file; false, with the reason, when the file cannot be
// written. Without an open transcript what is printed goes nowhere.
Opened openTranscript(const std::string& path);
// False when some of the transcript could not be written.
bool closeTranscript();
void transcriptWrite(std::string_view text);
// Whether what is written goes anywhere (a file, a capture): a writer may skip building it.
bool transcriptWanted();
// A run starts over: the open transcript is emptied and written again from its start.
void resetTranscript();
// For tests that run programs in-process: every byte written is appended to `into` too, and
// a reset empties it; nullptr ends that. The console itself keeps nothing.
void captureTranscript(std::string* into);

}  // namespace zavo
