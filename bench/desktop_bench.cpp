// The full desktop redraw, colour-file reloads included, against a plain fill of the whole
// 640x480 frame buffer, the least any redraw could cost; the ratio is printed after the runs.
// The pieces of the redraw are timed too, to show where its time goes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "commands/colourfile.h"
#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/display/vga.h"
#include "console/pacing.h"
#include "shell/font.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "shell/windows.h"

namespace zavo {
namespace {

// A working folder of its own with the sample colour file in it.
struct BenchFolder {
  BenchFolder() {
    previous = std::filesystem::current_path();
    path =
        std::filesystem::temp_directory_path() / ("zavo-desktop-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
    std::ofstream("zavo.dat", std::ios::binary) << " 1 \r\n 3 \r\n";
  }
  ~BenchFolder() {
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path previous, path;
};

std::unique_ptr<HeadlessBackend> Backend;

// The desktop as start-up leaves it, without the splash picture.
void startDesktop() {
  static BenchFolder folder;
  resetProgramState();
  setPacing(PacingSettings{kDefaultSpeed, true});
  Backend = std::make_unique<HeadlessBackend>();
  setBackend(Backend.get());
  fillHotZoneTable();
  StatusText = "This Window Will Contain ZAVO's current status";
  createDesktop();
}

void BM_RedrawDesktop(benchmark::State& state) {
  startDesktop();
  for (auto _ : state) {
    redrawDesktop();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RedrawDesktop);

void BM_PlainFill(benchmark::State& state) {
  startDesktop();
  uint8_t colour = 0;
  for (auto _ : state) {
    std::fill(Vga.pixels, Vga.pixels + 640 * 480, static_cast<uint8_t>(++colour & 15));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainFill);

// The pieces: one colour-file reload (a redraw does one a window), and the drawing of a redraw
// with the reloads left out.
void BM_ReloadColourScheme(benchmark::State& state) {
  startDesktop();
  for (auto _ : state) reloadColourScheme();
}
BENCHMARK(BM_ReloadColourScheme);

void BM_DrawingOnly(benchmark::State& state) {
  startDesktop();
  // A window count of 0 draws the background and the bottom lines; the menu bar and the two
  // windows' frames and texts follow by hand, as drawWindow would draw them.
  for (auto _ : state) {
    const int16_t count = WindowTable.windowCount;
    WindowTable.windowCount = 0;
    redrawDesktop();
    WindowTable.windowCount = count;
    for (int i = 1; i >= 0; --i) {
      const WindowRecord& w = WindowTable.windows[i];
      drawMenuBar();
      fillBox(w.left - 3, w.top - 3, w.right + 3, w.bottom + 3, 7);
      drawBox(w.left - 2, w.top - 2, w.right + 2, w.bottom + 2, 15);
      fillBox(w.left, w.top, w.right, w.bottom, 0);
      fillBox(w.left, w.top, w.right, w.top + 20, 1);
      fillBox(w.left, w.top + 20, w.right, w.top + 18, 7);
      drawBox(w.left, w.top + 19, w.right, w.top + 19, 15);
      int16_t x = w.left, y = w.top, colour = 15, width = 400, limit = 195;
      drawFontText("\x12\xB3-\xB3+\xB3", x, y, colour, width, limit);
      drawFontText("      Welcome To ZAVO!", x, y, colour, width, limit);
      int16_t y1 = static_cast<int16_t>(y + 22), bodyLimit = 175;
      drawFontText(StatusText + StatusText, x, y1, colour, width, bodyLimit);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawingOnly);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e9;  // reported in ns
    }
  }
  std::map<std::string, double> seconds;
};

}  // namespace
}  // namespace zavo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zavo::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& s = reporter.seconds;
  if (s.count("BM_RedrawDesktop") && s.count("BM_PlainFill")) {
    const double redraw = s.at("BM_RedrawDesktop"), fill = s.at("BM_PlainFill");
    std::printf("\nfull redraw %.3f ms (goal < 0.5 ms); plain fill %.4f ms; ratio %.1f\n",
                redraw * 1e3, fill * 1e3, redraw / fill);
  }
  return 0;
}
