// The clock, random numbers, sound and the end of the program.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/opened.h"

namespace zavo {

std::string timeText();        // "HH:MM:SS"
std::string dateText();        // "MM-DD-YYYY"
float secondsSinceMidnight();  // steps with the PC timer's tick, 65536/1193182 s

// The 24-bit generator: state = (state * 16598013 + 12820163) mod 2^24, result state / 2^24.
float randomNumber();  // named apart from the C library's random()
void seedRandom(double seed);
void resetRandom();  // state 327680, as at program start

// The music macro language; defaults T120 L4 O4 MN MF, carried from call to call. A bad
// string raises "Illegal function call" before anything plays.
void playMusic(std::string_view tune);
void beep();        // 800 Hz for a quarter second
void resetMusic();  // the defaults again
// Renders every sound from now on into a WAV file (44100 Hz, mono, 16-bit) as well, the tones
// one after another: rests and the gaps within a tune are silence, the time between tunes is
// not recorded. False, with the reason, when the file cannot be written; finishing fixes up its
// header.
Opened startWavRecording(const std::string& path);
bool finishWavRecording();
// Every tone the speaker is given, as it is queued: the WAV and the films running take it
// (console/capture). The one path of sound besides the backend's own queue.
void tonesQueued(std::span<const Tone> tones);

// Closes every channel and ends the program with status 0.
[[noreturn]] void endProgram();
// The same over a picture the program cannot show, with status kPictureRefused and the reason.
[[noreturn]] void endProgramRefusingPicture(const std::string& why);

}  // namespace zavo
