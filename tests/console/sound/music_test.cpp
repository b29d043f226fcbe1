// The music macro language: tune texts to the notes they play, the texts that are refused,
// what carries from one tune to the next, and how long a tune holds the program.
#include "console/sound/music.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/backend.h"
#include "console/error.h"
#include "console/pacing.h"
#include "console/services.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

struct Expected {
  double frequency, sound, silent;
};

// Equal temperament from A = 440 Hz, the octave holding it being O2.
constexpr double kA2 = 440.0, kASharp2 = 466.1638, kB2 = 493.8833, kC2 = 261.6256;
constexpr double kC3 = 523.2511, kC0 = 65.40639, kB6 = 7902.133;

void expectNotes(const char* tune, const std::vector<Expected>& expected) {
  SCOPED_TRACE(tune);
  MusicState state;
  const std::vector<MusicNote> notes = parseMusic(tune, state);
  ASSERT_EQ(notes.size(), expected.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(notes[i].frequency, expected[i].frequency, 0.001);
    EXPECT_NEAR(notes[i].soundSeconds, expected[i].sound, 1e-9);
    EXPECT_NEAR(notes[i].silentSeconds, expected[i].silent, 1e-9);
  }
}

// At T120 a quarter note lasts 0.5 s; MN sounds 7/8 of it.
TEST(MusicParser, NotesAndPitches) {
  const Expected a = {kA2, 0.4375, 0.0625};
  expectNotes("O2 A", {a});
  expectNotes("o2a", {a});
  expectNotes("N34", {a});
  expectNotes("O  2   A ", {a});
  expectNotes("O2 A# A+ B-",
              {{kASharp2, 0.4375, 0.0625}, {kASharp2, 0.4375, 0.0625}, {kASharp2, 0.4375, 0.0625}});
  expectNotes("O2 C B O3 C", {{kC2, 0.4375, 0.0625}, {kB2, 0.4375, 0.0625}, {kC3, 0.4375, 0.0625}});
  expectNotes(
      "O0 C N1 O6 B N84",
      {{kC0, 0.4375, 0.0625}, {kC0, 0.4375, 0.0625}, {kB6, 0.4375, 0.0625}, {kB6, 0.4375, 0.0625}});
  expectNotes("C", {{1046.502, 0.4375, 0.0625}});  // the default octave is O4
  expectNotes("O2 > A < < A", {{880, 0.4375, 0.0625}, {220, 0.4375, 0.0625}});
  expectNotes("O6 > A O0 < A", {{7040, 0.4375, 0.0625}, {110, 0.4375, 0.0625}});
}

TEST(MusicParser, LengthsTempoDotsAndArticulation) {
  expectNotes("O2 L8 A", {{kA2, 0.21875, 0.03125}});
  expectNotes("O2 A8 A", {{kA2, 0.21875, 0.03125}, {kA2, 0.4375, 0.0625}});
  expectNotes("O2 A. A..", {{kA2, 0.65625, 0.09375}, {kA2, 0.984375, 0.140625}});
  expectNotes("O2 A16.", {{kA2, 0.1640625, 0.0234375}});
  expectNotes("T60 O2 A", {{kA2, 0.875, 0.125}});
  expectNotes("T255 L64 O2 A", {{kA2, 240.0 / (255 * 64) * 7 / 8, 240.0 / (255 * 64) / 8}});
  expectNotes("T32 L1 O2 ML A", {{kA2, 7.5, 0}});
  expectNotes("ML O2 A MS A MN A", {{kA2, 0.5, 0}, {kA2, 0.375, 0.125}, {kA2, 0.4375, 0.0625}});
}

TEST(MusicParser, RestsAndPauses) {
  expectNotes("P4", {{0, 0, 0.5}});
  expectNotes("P8.", {{0, 0, 0.375}});
  expectNotes("N0", {{0, 0, 0.5}});
  expectNotes("L2 N0. ML P1", {{0, 0, 1.5}, {0, 0, 2}});
}

TEST(MusicParser, ForegroundAndBackground) {
  MusicState state;
  const auto notes = parseMusic("A MB B MF C", state);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_TRUE(notes[0].foreground);
  EXPECT_FALSE(notes[1].foreground);
  EXPECT_TRUE(notes[2].foreground);
}

TEST(MusicParser, BadTextsAreIllegalFunctionCalls) {
  const char* bad[] = {
      "H",
      "X",
      "A Z",
      "=",
      "O2;A",
      ".",
      "L4.",
      "MX",
      "M",  // unknown
      "L",
      "T",
      "O",
      "N",
      "P",
      "A#-",  // number missing
      "L0",
      "L65",
      "T31",
      "T256",
      "O7",
      "N85",
      "P0",
      "P65",
      "A0",
      "A65",
      "L99999999999999999999",  // out of range
      "C-",
      "F-",
      "E#",
      "B+",  // no such key
  };
  for (const char* tune : bad) {
    SCOPED_TRACE(tune);
    MusicState state;
    state.tempo = 200;
    EXPECT_EQ(testing::errorRaisedBy([&] { parseMusic(tune, state); }), kIllegalFunctionCall)
        << "accepted";
    EXPECT_EQ(state.tempo, 200) << "a refused tune changes nothing";
  }
}

class PlayMusicTest : public testing::ProgramTest {};

TEST_F(PlayMusicTest, SettingsCarryFromOneTuneToTheNext) {
  playMusic("T60 L2 O2 ML");
  EXPECT_EQ(Music.tempo, 60);
  EXPECT_EQ(Music.length, 2);
  EXPECT_EQ(Music.octave, 2);
  EXPECT_EQ(Music.articulation, kLegato);
  const double before = clockSeconds();
  playMusic("A");
  EXPECT_NEAR(clockSeconds() - before, 2.0, 1e-9) << "a half note at T60";
  resetMusic();
  MusicState state = Music;
  const auto notes = parseMusic("A", state);
  EXPECT_NEAR(notes[0].frequency, 1760, 0.001);
  EXPECT_NEAR(notes[0].soundSeconds, 0.4375, 1e-9);
}

TEST_F(PlayMusicTest, ForegroundTunesHoldTheClockForTheirLength) {
  double before = clockSeconds();
  playMusic("O2 A B C P4");
  EXPECT_NEAR(clockSeconds() - before, 2.0, 1e-9);

  before = clockSeconds();
  beep();
  EXPECT_NEAR(clockSeconds() - before, 0.25, 1e-9);

  // Background notes let the call return at once; a foreground tune then waits for them too.
  before = clockSeconds();
  playMusic("MB A A");
  EXPECT_NEAR(clockSeconds() - before, 0, 1e-6);
  EXPECT_NEAR(backend().queuedSoundSeconds(), 1.0, 1e-6);
  playMusic("MF A");
  EXPECT_NEAR(clockSeconds() - before, 1.5, 1e-6);

  // The call returns after the last MF note; what follows in MB plays on.
  before = clockSeconds();
  playMusic("A MB A A");
  EXPECT_NEAR(clockSeconds() - before, 0.5, 1e-6);
  EXPECT_NEAR(backend().queuedSoundSeconds(), 1.0, 1e-6);
}

TEST_F(PlayMusicTest, RefusedTuneNeitherPlaysNorChangesTheSettings) {
  const double before = clockSeconds();
  EXPECT_EQ(testing::errorRaisedBy([&] { playMusic("T200 L8 ML C D E Q"); }), kIllegalFunctionCall)
      << "accepted";
  EXPECT_EQ(clockSeconds(), before);
  EXPECT_EQ(backend().queuedSoundSeconds(), 0);
  EXPECT_EQ(Music.tempo, 120);
  EXPECT_EQ(Music.length, 4);
  EXPECT_EQ(Music.articulation, kNormal);
}

}  // namespace
}  // namespace zavo
