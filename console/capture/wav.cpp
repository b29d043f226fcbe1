// The sound recording: a WAV file of 16-bit mono samples at 44100 Hz, into which every tone is
// rendered as the speaker plays it, one after the other. Only sound is recorded: the time
// between tunes, when the speaker is still, leaves no silence in the file, while rests and
// the gaps between notes within a tune do.
#include "console/capture/wav.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/machine_part.h"
#include "console/services.h"

namespace zavo {

namespace {

constexpr int16_t kWavAmplitude = 8000;
constexpr uint32_t kHeaderBytes = 44;
// The RIFF sizes are 32-bit: the data stops short of what they can count.
constexpr uint64_t kMostDataBytes = 0xFFFFFFFFu - kHeaderBytes;

struct WavRecording {
  std::FILE* file = nullptr;
  uint64_t dataBytes = 0;
  uint32_t phase = 0;      // where the wave is in its period, a whole period being 2^32
  double sampleCarry = 0;  // the fraction of a sample owed by earlier tones
  bool failed = false;     // a write failed or the file is full

  bool operator==(const WavRecording&) const = default;
};

// A recording under way is finished: the file gets the sizes of what it holds.
void resetWavRecording();

MachinePart<WavRecording> WavPart{"WAV recording", MachineLayer::capture, resetWavRecording};
WavRecording& Recording = WavPart.value;

void resetWavRecording() {
  finishWavRecording();
  Recording = WavRecording{};
}

void putLittleEndian(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::array<uint8_t, kHeaderBytes> wavHeader(uint32_t dataBytes) {
  std::array<uint8_t, kHeaderBytes> h{};
  auto text = [&](int at, const char* four) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(four[i]);
  };
  text(0, "RIFF");
  putLittleEndian(&h[4], 36 + dataBytes, 4);
  text(8, "WAVE");
  text(12, "fmt ");
  putLittleEndian(&h[16], 16, 4);            // the format chunk's size
  putLittleEndian(&h[20], 1, 2);             // integer samples
  putLittleEndian(&h[22], 1, 2);             // one channel
  putLittleEndian(&h[24], kWavRate, 4);      // samples a second
  putLittleEndian(&h[28], kWavRate * 2, 4);  // bytes a second
  putLittleEndian(&h[32], 2, 2);             // bytes a sample
  putLittleEndian(&h[34], 16, 2);            // bits a sample
  text(36, "data");
  putLittleEndian(&h[40], dataBytes, 4);
  return h;
}

void writeBytes(const uint8_t* bytes, size_t count) {
  if (Recording.failed) return;
  if (Recording.dataBytes + count > kMostDataBytes ||
      std::fwrite(bytes, 1, count, Recording.file) != count) {
    Recording.failed = true;
    return;
  }
  Recording.dataBytes += count;
}

// The samples a tone takes; fractions carry over so that many short tones keep their sum.
int64_t toneSamples(double seconds) {
  if (!(seconds > 0)) return 0;
  const double exact = std::min(seconds, 3600.0) * kWavRate + Recording.sampleCarry;
  const double whole = std::floor(exact + 1e-9);
  Recording.sampleCarry = std::max(0.0, exact - whole);
  return static_cast<int64_t>(whole);
}

void renderTone(const Tone& tone) {
  int64_t left = toneSamples(tone.seconds);
  const bool sounds = tone.frequency > 0 && tone.frequency < kWavRate / 2.0;
  const auto step =
      sounds ? static_cast<uint32_t>(std::lround(tone.frequency / kWavRate * 4294967296.0)) : 0u;
  std::array<uint8_t, 8192> block;
  while (left > 0 && !Recording.failed) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, block.size() / 2));
    for (size_t k = 0; k < n; ++k) {
      int16_t sample = 0;
      if (sounds) {
        // The first half of each period high, the second low, like the speaker's cone.
        sample = Recording.phase < 0x80000000u ? kWavAmplitude : int16_t(-kWavAmplitude);
        Recording.phase += step;
      }
      putLittleEndian(&block[2 * k], static_cast<uint16_t>(sample), 2);
    }
    writeBytes(block.data(), 2 * n);
    left -= static_cast<int64_t>(n);
  }
}

}  // namespace

Opened startWavRecording(const std::string& path) {
  finishWavRecording();
  Recording = WavRecording{};
  Recording.file = std::fopen(path.c_str(), "wb");
  if (!Recording.file) return {errno};
  const auto header = wavHeader(0);
  if (std::fwrite(header.data(), 1, header.size(), Recording.file) != header.size()) {
    const int error = errno ? errno : EIO;
    std::fclose(Recording.file);
    Recording.file = nullptr;
    return {error};
  }
  return {};
}

void recordWavTones(std::span<const Tone> tones) {
  if (!Recording.file) return;
  for (const Tone& tone : tones) renderTone(tone);
}

bool finishWavRecording() {
  if (!Recording.file) return true;
  // The sizes were unknown when the header was written; they go in now.
  const auto header = wavHeader(static_cast<uint32_t>(Recording.dataBytes));
  // A recording cut short still gets the sizes of what it holds.
  bool fine = std::fseek(Recording.file, 0, SEEK_SET) == 0 &&
              std::fwrite(header.data(), 1, header.size(), Recording.file) == header.size() &&
              !Recording.failed;
  fine = std::fclose(Recording.file) == 0 && fine;
  Recording.file = nullptr;
  return fine;
}

}  // namespace zavo
