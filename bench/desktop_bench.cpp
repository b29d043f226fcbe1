// The full desktop redraw, colour-file reloads included, against a plain fill of the whole
// 640x480 frame buffer, the least any redraw could cost; the ratios are printed after the runs.
// The redraw is timed with the colour file unchanged for a few seconds (every reload finds it as
// the one before left it, holding the bytes it would write) and with a scheme changed by hand
// before each redraw (its first reload reads the file and rewrites it safely). The working folder
// is made in ZAVO_BENCH_DIR, else in the current folder, so that it lies on the disk the user works
// on; its file system is printed with the figures. The pieces of the redraw are timed too, to show
// where its time goes.
#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/display/vga.h"
#include "console/pacing.h"
#include "desktop/colourfile.h"
#include "desktop/font.h"
#include "desktop/menubar.h"
#include "desktop/windows.h"
#include "shell/menus.h"
#include "shell/program.h"

namespace zavo {
namespace {

// When the colour file was last written by hand.
std::chrono::steady_clock::time_point LastHandEdit;

// A colour file written a moment ago may be written again without the host's file times
// telling, so the reloads read it until it has settled; the benchmarks of an unchanged scheme
// let it stand a few seconds first, as a user's colour file stands between changes.
void letTheColourFileSettle() {
  std::this_thread::sleep_until(LastHandEdit + std::chrono::milliseconds(3500));
}

// A working folder of its own with the sample colour file in it.
struct BenchFolder {
  BenchFolder() {
    previous = std::filesystem::current_path();
    const char* base = std::getenv("ZAVO_BENCH_DIR");
    path = (base ? std::filesystem::path(base) : previous) /
           ("zavo-desktop-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
    std::ofstream("zavo.dat", std::ios::binary) << " 1 \r\n 3 \r\n";
    LastHandEdit = std::chrono::steady_clock::now();
  }
  ~BenchFolder() {
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path previous, path;
};

std::unique_ptr<HeadlessBackend> Backend;
std::string FolderKind = "?";

std::string fileSystemOf(const std::filesystem::path& folder) {
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case TMPFS_MAGIC:
      return "tmpfs (memory, not a disk)";
    case EXT4_SUPER_MAGIC:
      return "ext2/3/4 (disk)";
    case XFS_SUPER_MAGIC:
      return "xfs (disk)";
    case BTRFS_SUPER_MAGIC:
      return "btrfs (disk)";
    case OVERLAYFS_SUPER_MAGIC:
      return "overlayfs";
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "type 0x%lx", static_cast<unsigned long>(info.f_type));
      return text;
    }
  }
}

// The scheme edited by hand into a form the reload rewrites, a different one each time.
void changeSchemeByHand() {
  static int turn = 0;
  std::ofstream("zavo.dat", std::ios::binary) << (++turn % 2 ? "1 3" : "2 3");
  LastHandEdit = std::chrono::steady_clock::now();
}

// The desktop as start-up leaves it, without the splash picture.
void startDesktop() {
  static BenchFolder folder;
  FolderKind = fileSystemOf(folder.path);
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
  letTheColourFileSettle();
  for (auto _ : state) {
    redrawDesktop();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RedrawDesktop);

void BM_RedrawDesktopChangedScheme(benchmark::State& state) {
  startDesktop();
  for (auto _ : state) {
    state.PauseTiming();
    changeSchemeByHand();
    state.ResumeTiming();
    redrawDesktop();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RedrawDesktopChangedScheme);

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
  letTheColourFileSettle();
  for (auto _ : state) reloadColourScheme();
}
BENCHMARK(BM_ReloadColourScheme);

void BM_ReloadColourSchemeChanged(benchmark::State& state) {
  startDesktop();
  for (auto _ : state) {
    state.PauseTiming();
    changeSchemeByHand();
    state.ResumeTiming();
    reloadColourScheme();
  }
}
BENCHMARK(BM_ReloadColourSchemeChanged);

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
  std::printf("\nworking folder on %s\n", zavo::FolderKind.c_str());
  if (s.count("BM_PlainFill")) {
    const double fill = s.at("BM_PlainFill");
    std::printf("plain fill %.4f ms\n", fill * 1e3);
    const struct {
      const char *name, *text;
    } redraws[] = {{"BM_RedrawDesktop", "full redraw, scheme unchanged (goal < 0.5 ms)"},
                   {"BM_RedrawDesktopChangedScheme", "full redraw, scheme changed"}};
    for (const auto& r : redraws) {
      if (!s.count(r.name)) continue;
      const double redraw = s.at(r.name);
      std::printf("%s: %.3f ms; ratio to the plain fill %.1f\n", r.text, redraw * 1e3,
                  redraw / fill);
    }
  }
  return 0;
}
