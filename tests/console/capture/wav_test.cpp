// The sound recording: the WAV file's header and the samples of what was played.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/services.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

// Records played tunes and beeps through the shared sound services, then checks the finished WAV
// files byte by byte. Header fields and samples are both decoded by little, while samplesOf skips
// the header and periodsIn turns the samples into a pitch check. The file is read only after
// finishWavRecording, when the sizes in its header must match what was played.
uint32_t little(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  // Going from the last byte down leaves the first one lowest: 44 AC at offset 24 gives 0xAC44,
  // 44100. The cast keeps bytes above 0x7F from being sign-extended.
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

std::vector<int16_t> samplesOf(const std::string& wav) {
  std::vector<int16_t> samples;
  for (size_t at = 44; at + 1 < wav.size(); at += 2) {
    samples.push_back(static_cast<int16_t>(little(wav, at, 2)));
  }
  return samples;
}

// Rising crossings from low to high: one a period of the square wave.
int periodsIn(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int periods = 0;
  // Both comparisons are strict, so silence counts nothing.
  for (size_t i = from + 1; i < to; ++i) periods += samples[i - 1] < 0 && samples[i] > 0;
  return periods;
}

class WavTest : public testing::ProgramTest {};

TEST_F(WavTest, TuneIsRenderedWithItsRestsAndAFixedUpHeader) {
  ASSERT_TRUE(startWavRecording((dir / "tune.wav").string()));
  playMusic("ML T120 O2 A P8 MN B");  // 0.5 s of 440 Hz, 0.25 s rest, 0.4375 s + 0.0625 s
  ASSERT_TRUE(finishWavRecording());
  playMusic("C");  // after the end: not recorded

  const std::string wav = readFile("tune.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(little(wav, 20, 2), 1u);  // integer samples
  EXPECT_EQ(little(wav, 22, 2), 1u);  // mono
  EXPECT_EQ(little(wav, 24, 4), 44100u);
  EXPECT_EQ(little(wav, 34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  const uint32_t samples = 22050 + 11025 + 22050;
  EXPECT_EQ(little(wav, 40, 4), 2 * samples);
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data.
  EXPECT_EQ(little(wav, 4, 4), 36 + 2 * samples);
  ASSERT_EQ(wav.size(), 44 + 2 * samples);

  const std::vector<int16_t> s = samplesOf(wav);
  EXPECT_NEAR(periodsIn(s, 0, 22050), 220, 1) << "440 Hz for half a second";
  for (size_t i = 0; i < 22050; ++i) ASSERT_NE(s[i], 0) << "legato: no gap at " << i;
  for (size_t i = 22050; i < 33075; ++i) ASSERT_EQ(s[i], 0) << "the pause, at " << i;
  // 0.4375 s is 19293.75 samples; the one the note's end falls in is left unchecked.
  EXPECT_NEAR(periodsIn(s, 33075, 33075 + 19293), 0.4375 * 493.8833, 1);
  for (size_t i = 33075 + 19294; i < samples; ++i) ASSERT_EQ(s[i], 0) << "MN's eighth, at " << i;
}

TEST_F(WavTest, BeepIsRecordedAndUnwritableFileIsReported) {
  ASSERT_TRUE(startWavRecording((dir / "beep.wav").string()));
  beep();
  ASSERT_TRUE(finishWavRecording());
  const std::vector<int16_t> s = samplesOf(readFile("beep.wav"));
  ASSERT_EQ(s.size(), 11025u);
  EXPECT_NEAR(periodsIn(s, 0, s.size()), 200, 1) << "800 Hz for a quarter second";

  EXPECT_FALSE(startWavRecording((dir / "no such folder" / "x.wav").string()));
  beep();  // plays without a recording
  // Finishing with no recording open counts as success.
  EXPECT_TRUE(finishWavRecording());
}

}  // namespace
}  // namespace zavo
