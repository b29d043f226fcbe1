// showGifPicture against giflib and stb_image: for each picture of a folder, each one shows
// the file on a 320x200 screen (giflib and stb_image decode it whole and copy the visible
// part into a 320x200 buffer), reading it from disk every time. Prints each one's pixels per
// second and, at the end, the ratios to giflib.
//
//   gif_bench [benchmark options] [FOLDER]     FOLDER defaults to the pictures made at build
//
// Pixels per second count the picture's pixels (width x height) for all three, so the ratio
// is that of the times to show the file. Our decoder stops once row 200 is reached, which the
// other two cannot; the table says how many rows it read, so that pictures taller than the
// screen are not mistaken for a faster decoder.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/pacing.h"
#include "console/transcript.h"
#include "gif/gif.h"

namespace zavo {
namespace {

struct Picture {
  std::filesystem::path path;
  std::string name;
  int width = 0, height = 0, top = 0;
  bool interlaced = false;
  int64_t pixels() const { return int64_t{width} * height; }
  // The rows of the image our decoder reads before it stops.
  int rowsRead() const {
    if (interlaced && top + height > 200) return (200 - top + 7) / 8;
    return std::clamp(200 - top, 0, height);
  }
};

uint8_t GiflibScreen[320 * 200];
uint32_t StbScreen[320 * 200];
HeadlessBackend QuietBackend;

void showWithZavo(benchmark::State& state, const Picture& picture) {
  std::filesystem::current_path(picture.path.parent_path());
  const std::string name = picture.path.filename().string();
  for (auto _ : state) {
    try {
      showGifPicture(name);
    } catch (const RuntimeError& error) {
      closeAllFiles();
      state.SkipWithError(error.what());
      break;
    } catch (const ProgramEnd&) {
      state.SkipWithError("the picture was refused");
      break;
    }
    resetTranscript();
    benchmark::DoNotOptimize(Vga.pixels);
  }
}

void showWithGiflib(benchmark::State& state, const Picture& picture) {
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(picture.path.c_str(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
      if (gif) DGifCloseFile(gif, &error);
      state.SkipWithError("giflib cannot read it");
      break;
    }
    const SavedImage& image = gif->SavedImages[0];
    const GifImageDesc& d = image.ImageDesc;
    std::memset(GiflibScreen, gif->SBackGroundColor, sizeof GiflibScreen);
    const int columns = std::clamp(320 - d.Left, 0, d.Width);
    for (int y = d.Top; y < std::min(200, d.Top + d.Height); ++y) {
      std::memcpy(GiflibScreen + y * 320 + d.Left, image.RasterBits + (y - d.Top) * d.Width,
                  columns);
    }
    DGifCloseFile(gif, &error);
    benchmark::DoNotOptimize(GiflibScreen);
  }
}

void showWithStb(benchmark::State& state, const Picture& picture) {
  for (auto _ : state) {
    int width = 0, height = 0, channels = 0;
    unsigned char* rgba = stbi_load(picture.path.c_str(), &width, &height, &channels, 4);
    if (!rgba) {
      state.SkipWithError("stb_image cannot read it");
      break;
    }
    std::memset(StbScreen, 0, sizeof StbScreen);
    const int columns = std::min(320, width);
    for (int y = 0; y < std::min(200, height); ++y) {
      std::memcpy(StbScreen + y * 320, rgba + int64_t{y} * width * 4, columns * 4);
    }
    stbi_image_free(rgba);
    benchmark::DoNotOptimize(StbScreen);
  }
}

std::vector<Picture> picturesIn(const std::filesystem::path& folder) {
  std::vector<Picture> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (!entry.is_regular_file() || extension != ".gif") continue;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(entry.path().c_str(), &error);
    if (!gif) continue;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
      const GifImageDesc& d = gif->SavedImages[0].ImageDesc;
      pictures.push_back({std::filesystem::absolute(entry.path()), entry.path().filename(), d.Width,
                          d.Height, d.Top, d.Interlace});
    }
    DGifCloseFile(gif, &error);
  }
  std::sort(pictures.begin(), pictures.end(),
            [](const Picture& a, const Picture& b) { return a.name < b.name; });
  return pictures;
}

// Keeps each run's pixel rate, for the table of ratios after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the median, which comes after the single runs, is the one kept.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      auto rate = run.counters.find("px/s");
      if (rate != run.counters.end()) rates[run.run_name.function_name] = rate->second.value;
    }
  }
  std::map<std::string, double> rates;
};

void printRatios(const std::vector<Picture>& pictures, const RatioReporter& reporter) {
  std::printf("\n%-16s %10s %10s %10s %10s %10s %8s %8s\n", "picture", "size", "rows read",
              "zavo Mpx/s", "giflib", "stb_image", "zavo/gif", "stb/gif");
  for (const Picture& p : pictures) {
    auto rate = [&](const char* decoder) {
      auto found = reporter.rates.find(std::string(decoder) + "/" + p.name);
      return found == reporter.rates.end() ? 0.0 : found->second;
    };
    const double zavo = rate("showGifPicture"), gif = rate("giflib"), stb = rate("stb_image");
    if (zavo == 0 && gif == 0 && stb == 0) continue;  // filtered out
    const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
    const std::string rows = std::to_string(p.rowsRead()) + "/" + std::to_string(p.height);
    std::printf("%-16s %10s %10s %10.1f %10.1f %10.1f %8.2f %8.2f\n", p.name.c_str(), size.c_str(),
                rows.c_str(), zavo / 1e6, gif / 1e6, stb / 1e6, gif > 0 ? zavo / gif : 0.0,
                gif > 0 ? stb / gif : 0.0);
  }
}

}  // namespace
}  // namespace zavo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::filesystem::path folder = ZAVO_GIF_BENCH_PICTURES;
  if (argc > 2) {
    std::fprintf(stderr, "usage: gif_bench [benchmark options] [FOLDER]\n");
    return 64;
  }
  if (argc == 2) folder = argv[1];
  std::error_code missing;
  if (!std::filesystem::is_directory(folder, missing)) {
    std::fprintf(stderr, "gif_bench: %s is not a folder\n", folder.c_str());
    return 64;
  }
  const std::vector<zavo::Picture> pictures = zavo::picturesIn(folder);
  if (pictures.empty()) {
    std::fprintf(stderr, "gif_bench: no GIF pictures in %s\n", folder.c_str());
    return 64;
  }

  zavo::setBackend(&zavo::QuietBackend);
  zavo::PacingSettings unlimited;
  unlimited.unlimited = true;
  zavo::setPacing(unlimited);

  using Runner = void (*)(benchmark::State&, const zavo::Picture&);
  const std::pair<const char*, Runner> decoders[] = {{"showGifPicture", zavo::showWithZavo},
                                                     {"giflib", zavo::showWithGiflib},
                                                     {"stb_image", zavo::showWithStb}};
  for (const zavo::Picture& picture : pictures) {
    for (const auto& [decoder, runner] : decoders) {
      benchmark::RegisterBenchmark((std::string(decoder) + "/" + picture.name).c_str(),
                                   [runner, &picture](benchmark::State& state) {
                                     runner(state, picture);
                                     state.counters["px/s"] = benchmark::Counter(
                                         static_cast<double>(picture.pixels()),
                                         benchmark::Counter::kIsIterationInvariantRate);
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
  }
  zavo::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  zavo::printRatios(pictures, reporter);
  benchmark::Shutdown();
  return 0;
}
