// The music macro language: a tune text becomes notes, each a tone and the silence after it.
// playMusic (console/services.h) parses the whole text first, then plays it.
#pragma once

#include <string_view>
#include <vector>

#include "console/machine_part.h"

namespace zavo {

// How much of a note's length sounds, in eighths: MN 7/8, ML all of it, MS 3/4.
enum Articulation : int { kNormal = 7, kLegato = 8, kStaccato = 6 };

// What a tune leaves behind for the next one.
struct MusicState {
  int tempo = 120;  // T: quarter notes a minute, 32-255
  int length = 4;   // L: a note is 1/length of a whole note, 1-64
  int octave = 4;   // O: 0-6; octave 2 holds A at 440 Hz
  Articulation articulation = kNormal;
  bool background = false;  // MB: the call returns at once and the tune plays on

  bool operator==(const MusicState&) const = default;
};
extern MachinePart<MusicState> MusicPart;
inline MusicState& Music = MusicPart.value;

struct MusicNote {
  double frequency;      // 0 for a rest
  double soundSeconds;   // 0 for a rest
  double silentSeconds;  // what follows the sound before the next note
  bool foreground;       // played in MF: the call waits for it
};

// Parses a whole tune starting from `state`, which becomes the state after the tune. A bad
// text raises "Illegal function call" and leaves `state` as it was.
std::vector<MusicNote> parseMusic(std::string_view tune, MusicState& state);

// A terminal's bell: a short tone queued behind what plays, without waiting for it (beep,
// console/services.h, waits for its quarter second).
void blip();

// Note n (1-84) of the N command; octave o holds notes 12o+1 (C) to 12o+12 (B).
double noteFrequency(int n);

}  // namespace zavo
