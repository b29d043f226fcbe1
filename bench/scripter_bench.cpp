// The Scripter's line loop: script lines run per second on a long script of drawing and
// printing commands, with pacing off, against the peer that bounds it from below, reading the
// same file line by line on the same channel without running anything.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/scratch_folder.h"
#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/dos/files.h"
#include "console/pacing.h"
#include "scripter/scripter.h"
#include "shell/program.h"

namespace zavo {
namespace {

constexpr int kScriptLines = 20000;

// One of each kind of line, cycled with moving places and colours; the boxes stay small so
// that the loop, not the filling, is what is timed.
std::string scriptLine(int i) {
  const int x = 20 + (i * 7) % 280, y = 20 + (i * 13) % 160, c = 1 + i % 15;
  const std::string p = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  const std::string q = "(" + std::to_string(x + 9) + ", " + std::to_string(y + 9) + ")";
  switch (i % 6) {
    case 0:
      return "CIRCLE " + p + ", " + std::to_string(3 + i % 12) + ", " + std::to_string(c);
    case 1:
      return "PSET " + p + ", " + std::to_string(c);
    case 2:
      return "LINE " + p + "-" + q + ", " + std::to_string(c);
    case 3:
      return "LINE " + p + "-" + q + ", " + std::to_string(c) + ", b";
    case 4:
      return "LINE " + p + "-" + q + ", " + std::to_string(c) + ", bf";
    default:
      return "PRINT \"line " + std::to_string(i) + " of the benchmark\"";
  }
}

// A working folder of its own with the script in it, for the whole run of the benchmarks.
struct BenchFolder : ScratchFolder {
  BenchFolder() : ScratchFolder("zavo-bench") {
    std::ofstream out("bench.run", std::ios::binary);
    out << kScriptLines << "\r\n";
    out << "SCREEN 13\r\n";
    for (int i = 1; i < kScriptLines; ++i) out << scriptLine(i) << "\r\n";
  }
};

BenchFolder& folder() {
  static BenchFolder f;
  return f;
}

std::unique_ptr<HeadlessBackend> Typist;

void freshProgram(const char* events) {
  resetProgramState();
  setPacing(PacingSettings{kDefaultSpeed, true});
  Typist = std::make_unique<HeadlessBackend>(EventFeed(parseEvents(events)));
  setBackend(Typist.get());
}

void runBenchScript() {
  freshProgram("type bench\nkey enter\n");
  runScripter();
}

void readBenchScript() {
  openFile("bench.run", FileMode::input, 2);
  benchmark::DoNotOptimize(readNumber(2));
  for (int i = 0; i < kScriptLines; ++i) benchmark::DoNotOptimize(readLine(2));
  closeAllFiles();
}

double secondsFor(void (*work)(), int64_t times) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < times; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScriptLines(benchmark::State& state) {
  folder();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) runBenchScript();
  const double scriptSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(state.iterations() * kScriptLines);

  // The peer, timed over as many passes in this same run: how many times the cost of only
  // reading the lines one running them costs.
  freshProgram("");
  const double readSeconds = secondsFor(readBenchScript, state.iterations());
  state.counters["times_reading"] = scriptSeconds / readSeconds;
  setBackend(nullptr);
}
BENCHMARK(BM_ScriptLines)->Unit(benchmark::kMillisecond);

void BM_ReadLinesOnly(benchmark::State& state) {
  folder();
  freshProgram("");
  for (auto _ : state) readBenchScript();
  state.SetItemsProcessed(state.iterations() * kScriptLines);
  setBackend(nullptr);
}
BENCHMARK(BM_ReadLinesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zavo

BENCHMARK_MAIN();
