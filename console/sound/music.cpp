// The music macro language of the old BASICs, played on the speaker.
//
//   A-G [#|+|-] [length] [.]...   a note of the current octave, sharp or flat, its own length
//   N n [.]...                    note n of 84 (0: a rest of the current length)
//   O n, <, >                     octave 0-6, one down, one up (they stop at 0 and 6)
//   L n, T n, P n [.]...          length 1-64, tempo 32-255, a pause of length 1-64
//   MN, ML, MS                    notes sound 7/8, all or 3/4 of their length
//   MF, MB                        the call waits for the tune, or returns at once
//
// Blanks and case do not matter; each dot makes a note or pause half as long again.
#include "console/sound/music.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "console/backend.h"
#include "console/error.h"
#include "console/pacing.h"
#include "console/services.h"

namespace zavo {

MachinePart<MusicState> MusicPart{"music", MachineLayer::sound};

namespace {

// No note is held longer than this; the speaker's queue holds no longer tone either.
constexpr double kLongestNote = 3600;

// A tune text without its blanks, upper case, read from left to right.
struct TuneReader {
  std::string text;
  size_t at = 0;

  bool atEnd() const { return at >= text.size(); }
  char peek() const { return atEnd() ? '\0' : text[at]; }
  char next() { return atEnd() ? '\0' : text[at++]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at;
    return true;
  }
};

TuneReader readerOf(std::string_view tune) {
  TuneReader reader;
  for (char c : tune) {
    if (c != ' ') reader.text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return reader;
}

[[noreturn]] void illegal() {
  raiseError(kIllegalFunctionCall);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A number that must be there and lie in [low, high].
int requiredNumber(TuneReader& reader, int low, int high) {
  if (!isDigit(reader.peek())) illegal();
  long value = 0;
  while (isDigit(reader.peek())) {
    value = std::min(value * 10 + (reader.next() - '0'), 1'000'000L);
  }
  if (value < low || value > high) illegal();
  return static_cast<int>(value);
}

// A length after a note: the note's own, or the current one when none is written.
int optionalLength(TuneReader& reader, const MusicState& state) {
  return isDigit(reader.peek()) ? requiredNumber(reader, 1, 64) : state.length;
}

// A note of 1/length of a whole note at the tempo's quarter notes a minute, and its dots.
double noteSeconds(TuneReader& reader, const MusicState& state, int length) {
  double seconds = 240.0 / (state.tempo * length);
  while (reader.take('.')) seconds = std::min(seconds * 1.5, kLongestNote);
  return seconds;
}

// Semitones above C of the letters A to G.
constexpr int kLetterSemitone[7] = {9, 11, 0, 2, 4, 5, 7};

// The letter's semitone with its accidental, which must land on a black key: C-, F-, E# and
// B# are refused.
int semitoneOfLetter(char letter, TuneReader& reader) {
  const int natural = kLetterSemitone[letter - 'A'];
  if (reader.take('#') || reader.take('+')) {
    if (letter == 'E' || letter == 'B') illegal();
    return natural + 1;
  }
  if (reader.take('-')) {
    if (letter == 'C' || letter == 'F') illegal();
    return natural - 1;
  }
  return natural;
}

MusicNote sounding(double frequency, double seconds, const MusicState& state) {
  const double sound = seconds * static_cast<int>(state.articulation) / 8;
  return {frequency, sound, seconds - sound, !state.background};
}

MusicNote rest(double seconds, const MusicState& state) {
  return {0, 0, seconds, !state.background};
}

void readModeCommand(TuneReader& reader, MusicState& state) {
  switch (reader.next()) {
    case 'N':
      state.articulation = kNormal;
      break;
    case 'L':
      state.articulation = kLegato;
      break;
    case 'S':
      state.articulation = kStaccato;
      break;
    case 'F':
      state.background = false;
      break;
    case 'B':
      state.background = true;
      break;
    default:
      illegal();
  }
}

}  // namespace

double noteFrequency(int n) {
  return 440.0 * std::pow(2.0, (n - 34) / 12.0);
}

std::vector<MusicNote> parseMusic(std::string_view tune, MusicState& state) {
  MusicState now = state;
  std::vector<MusicNote> notes;
  TuneReader reader = readerOf(tune);
  while (!reader.atEnd()) {
    const char command = reader.next();
    if (command >= 'A' && command <= 'G') {
      const int n = 12 * now.octave + semitoneOfLetter(command, reader) + 1;
      const int length = optionalLength(reader, now);
      notes.push_back(sounding(noteFrequency(n), noteSeconds(reader, now, length), now));
      continue;
    }
    switch (command) {
      case 'N': {
        const int n = requiredNumber(reader, 0, 84);
        const double seconds = noteSeconds(reader, now, now.length);
        notes.push_back(n == 0 ? rest(seconds, now) : sounding(noteFrequency(n), seconds, now));
        break;
      }
      case 'P': {
        const int length = requiredNumber(reader, 1, 64);
        notes.push_back(rest(noteSeconds(reader, now, length), now));
        break;
      }
      case 'O':
        now.octave = requiredNumber(reader, 0, 6);
        break;
      case '<':
        now.octave = std::max(now.octave - 1, 0);
        break;
      case '>':
        now.octave = std::min(now.octave + 1, 6);
        break;
      case 'L':
        now.length = requiredNumber(reader, 1, 64);
        break;
      case 'T':
        now.tempo = requiredNumber(reader, 32, 255);
        break;
      case 'M':
        readModeCommand(reader, now);
        break;
      default:
        illegal();
    }
  }
  state = now;
  return notes;
}

namespace {

// Every sound goes to the speaker and to what captures it (the WAV, the films).
void soundTones(std::span<const Tone> tones) {
  if (tones.empty()) return;
  tonesQueued(tones);
  backend().queueTones(tones);
}

// Until the speaker has played all it was given; headless the virtual clock moves on.
void waitForSpeaker() {
  waitSeconds(backend().queuedSoundSeconds());
}

}  // namespace

void playMusic(std::string_view tune) {
  const std::vector<MusicNote> notes = parseMusic(tune, Music);
  std::vector<Tone> tones;
  // The call returns once the last note played in MF has sounded; background notes after it
  // play on.
  size_t foregroundEnd = 0;
  bool waits = false;
  for (const MusicNote& note : notes) {
    if (note.soundSeconds > 0) tones.push_back({note.frequency, note.soundSeconds});
    if (note.silentSeconds > 0) tones.push_back({0, note.silentSeconds});
    if (note.foreground) {
      foregroundEnd = tones.size();
      waits = true;
    }
  }
  const std::span<const Tone> all(tones);
  soundTones(all.first(foregroundEnd));
  if (waits) waitForSpeaker();
  soundTones(all.subspan(foregroundEnd));
}

void beep() {
  const Tone tone{800, 0.25};
  soundTones({&tone, 1});
  waitForSpeaker();
}

void blip() {
  const Tone tone{1000, 0.04};
  soundTones({&tone, 1});
}

void resetMusic() {
  Music = MusicState{};
}

}  // namespace zavo
