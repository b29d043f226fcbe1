// Start-up to the desktop with pacing off (--speed max): the splash picture, its three seconds
// (which the headless clock passes over), the font captured and the two windows drawn, until
// the main loop first polls. The peer is the least start-up could cost: reading the two files
// it reads (the picture and the colour file) and filling the two screens it shows once each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "bench/scratch_folder.h"
#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/display/vga.h"
#include "console/pacing.h"
#include "shell/program.h"

namespace zavo {
namespace {

// A working folder of its own holding the samples' picture and colour file.
struct BenchFolder : ScratchFolder {
  BenchFolder() : ScratchFolder("zavo-startup-bench") {
    for (const char* name : {"zavo.gif", "zavo.dat"})
      std::filesystem::copy_file(std::filesystem::path(ZAVO_SAMPLES_DIR) / name, name);
  }
};

BenchFolder& folder() {
  static BenchFolder f;
  return f;
}

std::unique_ptr<HeadlessBackend> Backend;

void BM_StartUpToDesktop(benchmark::State& state) {
  folder();
  for (auto _ : state) {
    resetProgramState();
    setPacing(PacingSettings{kDefaultSpeed, true});
    // The splash takes three seconds; the run ends at the main loop's first poll after them.
    Backend = std::make_unique<HeadlessBackend>(EventFeed(parseEvents("wait 3001\n")));
    setBackend(Backend.get());
    if (runZavo() != 2) state.SkipWithError("start-up did not reach the desktop");
    benchmark::ClobberMemory();
  }
  setBackend(nullptr);
}
BENCHMARK(BM_StartUpToDesktop);

std::string readWhole(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_ReadFilesAndFillScreens(benchmark::State& state) {
  folder();
  uint8_t colour = 0;
  for (auto _ : state) {
    std::string picture = readWhole("zavo.gif");
    std::string scheme = readWhole("zavo.dat");
    benchmark::DoNotOptimize(picture.data());
    benchmark::DoNotOptimize(scheme.data());
    std::fill(Vga.pixels, Vga.pixels + 320 * 200, ++colour);
    std::fill(Vga.pixels, Vga.pixels + 640 * 480, ++colour);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadFilesAndFillScreens);

// Keeps the mean time of each run, to print the ratio once every benchmark has run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration)
        seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e-9;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double startUp = seconds_["BM_StartUpToDesktop"];
    const double peer = seconds_["BM_ReadFilesAndFillScreens"];
    if (startUp > 0 && peer > 0) {
      std::printf(
          "\nstart-up to the desktop %.3f ms; reading its files and filling its screens %.4f ms; "
          "ratio %.1f\n",
          startUp * 1e3, peer * 1e3, startUp / peer);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace zavo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zavo::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
