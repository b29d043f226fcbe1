// The film writers of --video against each other in the same run: frames a second written for
// a session-like film (a still desktop with a pointer-sized box moving over it and a window
// redrawn now and then), each writer's file made and finished as --video makes it. The GIF
// writer is the peer; 60 frames a second is real time for the libav films.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "console/capture/av/av_films.h"
#include "console/capture/video.h"
#include "console/capture/video_writer.h"

namespace zavo {
namespace {

constexpr int kFilmFrames = 120;  // two seconds at the libav films' rate

// The frame's picture: a patterned background, a 16x16 box where the pointer is, and every
// 30th frame a 200x120 window's contents changed.
void drawFrame(std::vector<Rgb>& pixels, int frame) {
  for (int y = 0; y < kVideoHeight; ++y)
    for (int x = 0; x < kVideoWidth; ++x)
      pixels[static_cast<size_t>(y) * kVideoWidth + x] =
          ((x / 8 + y / 8) % 2) ? Rgb{0, 0, 170} : Rgb{85, 85, 255};
  const int shade = (frame / 30) % 2 ? 255 : 170;
  for (int y = 100; y < 220; ++y)
    for (int x = 200; x < 400; ++x)
      pixels[static_cast<size_t>(y) * kVideoWidth + x] =
          Rgb{static_cast<uint8_t>(shade), static_cast<uint8_t>(shade), 85};
  const int left = (frame * 4) % (kVideoWidth - 16), top = (frame * 3) % (kVideoHeight - 16);
  for (int y = top; y < top + 16; ++y)
    for (int x = left; x < left + 16; ++x)
      pixels[static_cast<size_t>(y) * kVideoWidth + x] = Rgb{255, 255, 255};
}

// The libav writer compiled into the benchmark, as the plugin has it: the program loads the
// plugin from beside itself, and this is not the program.
std::unique_ptr<VideoWriter> openAvFilm(const std::string& path, std::string& problem) {
  return std::unique_ptr<VideoWriter>(zavoAvFilmOpen(path.c_str(), &problem));
}

void writeFilm(benchmark::State& state, const std::string& name,
               std::unique_ptr<VideoWriter> (*open)(const std::string&, std::string&)) {
  ScratchFolder folder("zavo-video-bench");
  std::vector<std::vector<Rgb>> pictures(kFilmFrames,
                                         std::vector<Rgb>(size_t{kVideoWidth} * kVideoHeight));
  for (int i = 0; i < kFilmFrames; ++i) drawFrame(pictures[i], i);
  for (auto _ : state) {
    std::string problem;
    std::unique_ptr<VideoWriter> writer = open(name, problem);
    if (!writer) {
      state.SkipWithError(problem.c_str());
      return;
    }
    for (int i = 0; i < kFilmFrames; ++i) {
      writer->picture(pictures[i], i / 60.0, false);
      if (i % 30 == 0) writer->tone(440, i / 60.0, 0.25);
    }
    if (!writer->finish(kFilmFrames / 60.0)) {
      state.SkipWithError("the film was not written whole");
      return;
    }
  }
  const double frames = static_cast<double>(state.iterations()) * kFilmFrames;
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["x real time"] = benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate,
                                                     benchmark::Counter::OneK::kIs1000);
}

void BM_Gif(benchmark::State& state) {
  writeFilm(state, "film.gif", openGifVideo);
}
void BM_Mkv(benchmark::State& state) {
  writeFilm(state, "film.mkv", openAvFilm);
}
void BM_Mp4(benchmark::State& state) {
  writeFilm(state, "film.mp4", openAvFilm);
}
void BM_Webm(benchmark::State& state) {
  writeFilm(state, "film.webm", openAvFilm);
}

BENCHMARK(BM_Gif)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mkv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mp4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Webm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zavo

BENCHMARK_MAIN();
