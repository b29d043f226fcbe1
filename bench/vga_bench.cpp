// The VGA model's fills and block copies, with pacing off, each against its peer in the same
// run: the plain memory operation on the same frame buffer that no drawing code can beat.
// The counter "times_peer" says how many times the peer's time the model takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/pacing.h"
#include "shell/program.h"

namespace zavo {
namespace {

std::unique_ptr<HeadlessBackend> Idle;

void freshScreen(int mode) {
  resetProgramState();
  setPacing(PacingSettings{kDefaultSpeed, true});
  Idle = std::make_unique<HeadlessBackend>(EventFeed(parseEvents("")));
  setBackend(Idle.get());
  setScreenMode(mode);
}

template <typename Work>
double secondsFor(Work work, int64_t times) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < times; ++i) work(i);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Model, typename Peer>
void compare(benchmark::State& state, Model model, Peer peer) {
  int64_t i = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) model(i++);
  const double modelSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double peerSeconds = secondsFor(peer, state.iterations());
  state.counters["times_peer"] = modelSeconds / peerSeconds;
  benchmark::ClobberMemory();
}

// The desktop redraw's background: a whole 640x480 screen, against memset.
void BM_FillBoxWholeScreen(benchmark::State& state) {
  freshScreen(12);
  compare(
      state, [](int64_t i) { fillBox(0, 0, 640, 480, static_cast<int>(i & 15)); },
      [](int64_t i) {
        std::memset(Vga.pixels, static_cast<int>(i & 15), 640 * 480);
        benchmark::ClobberMemory();
      });
  state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FillBoxWholeScreen);

// One step of the melt: a 49x49 block out and back one row lower, against moving the same
// rows with memmove.
void BM_MeltStep(benchmark::State& state) {
  freshScreen(13);
  for (int n = 0; n < 64000; ++n) Vga.pixels[n] = static_cast<uint8_t>(n * 7);
  std::vector<int16_t> buffer(3001);
  compare(
      state,
      [&](int64_t i) {
        const int x = static_cast<int>(i * 37 % 271), y = static_cast<int>(i * 11 % 150);
        captureBlock(x, y, x + 48, y + 48, buffer);
        putBlock(x, y + 1, buffer);
      },
      [](int64_t i) {
        const int x = static_cast<int>(i * 37 % 271), y = static_cast<int>(i * 11 % 150);
        for (int row = 48; row >= 0; --row) {
          uint8_t* from = Vga.pixels + (y + row) * 320 + x;
          std::memmove(from + 320, from, 49);
        }
        benchmark::ClobberMemory();
      });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeltStep);

// A screenful of text in mode 12 (30 lines of 80 characters, scrolling at the bottom),
// against copying the same glyph rows into the frame buffer without any of the console's
// cursor, wrap or scroll handling.
void BM_PrintScreenful(benchmark::State& state) {
  freshScreen(12);
  const std::string line(79, 'Z');
  compare(
      state,
      [&](int64_t) {
        for (int n = 0; n < 30; ++n) printLine(line);
      },
      [&](int64_t) {
        for (int row = 0; row < 30; ++row) {
          for (int column = 0; column < 79; ++column) {
            const uint8_t* glyph = glyph8x16('Z');
            uint8_t* out = Vga.pixels + row * 16 * 640 + column * 8;
            for (int y = 0; y < 16; ++y, out += 640) {
              for (int x = 0; x < 8; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? 15 : 0;
            }
          }
        }
        benchmark::ClobberMemory();
      });
  state.SetItemsProcessed(state.iterations() * 30 * 79);
}
BENCHMARK(BM_PrintScreenful);

}  // namespace
}  // namespace zavo

BENCHMARK_MAIN();
