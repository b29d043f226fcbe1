// The text viewer: its page, and its open of a large file.
//
// The page: pages drawn per second while a 2,000-line file is paged through key by key (each
// key redraws the whole page, as the user sees it), with pacing off, against the peer that
// bounds it from below: the same 23 lines, separator and help line written straight into the
// cells of a text page, and the page copied to the one on view.
//
// The open: a generated text of 50, 200 or 500 MB (CR LF or LF line ends) opened in the viewer,
// shown and left, against the floor of any reader of its lines: the same file read in the same
// pieces and its LFs counted with memchr, as `wc -l` does. The peak of resident memory the opens
// add is given beside it, against the file's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/display/vga.h"
#include "console/pacing.h"
#include "shell/program.h"
#include "viewer/viewer.h"

namespace zavo {
namespace {

constexpr int kFileLines = 2000;
constexpr int kPageLines = 23;
// Down to the last page and back up: every key moves the page.
constexpr int kKeysDown = kFileLines - 22, kKeysUp = kFileLines - 22;
constexpr int kPages = 1 + kKeysDown + kKeysUp + 1;  // the first page, the keys and the Esc

// Lines of ordinary prose length, numbered so that no two pages are alike.
std::string fileLine(int i) {
  std::string line = "Line " + std::to_string(i) + " of the viewer's benchmark file:";
  while (line.size() < 20 + static_cast<size_t>(i * 37 % 55)) line += " words";
  return line;
}

struct BenchFolder : ScratchFolder {
  BenchFolder() : ScratchFolder("zavo-viewer-bench") {
    std::ofstream("zavo.dat", std::ios::binary) << " 1 \r\n 3 \r\n";
    std::ofstream out("pages.txt", std::ios::binary);
    for (int i = 1; i <= kFileLines; ++i) {
      lines.push_back(fileLine(i));
      out << lines.back() << "\r\n";
    }
    events = "type pages.txt\nkey enter\n";
    for (int i = 0; i < kKeysDown; ++i) events += "key down\n";
    for (int i = 0; i < kKeysUp; ++i) events += "key up\n";
    events += "key esc\n";
  }
  std::vector<std::string> lines;
  std::string events;
};

BenchFolder& folder() {
  static BenchFolder f;
  return f;
}

std::unique_ptr<HeadlessBackend> Typist;

void pageThroughTheFile() {
  resetProgramState();
  setPacing(PacingSettings{kDefaultSpeed, true});
  Typist = std::make_unique<HeadlessBackend>(EventFeed(parseEvents(folder().events)));
  setBackend(Typist.get());
  viewTextFile();
}

// The peer: one page written cell by cell, as plainly as it can be.
void writeCells(TextCell* page, int row, const std::string& text) {
  for (size_t c = 0; c < text.size() && c < kTextPageColumns; ++c) {
    page[row * kTextPageColumns + static_cast<int>(c)] = {static_cast<uint8_t>(text[c]), 0x1F};
  }
}

void plainPage(int top) {
  static const std::string separator(77, '-');
  static const std::string help = "Use arrow keys to move" + std::string(44, ' ') + "Esc to quit";
  TextCell* page = Vga.pages[1];
  std::fill(page, page + kTextPageRows * kTextPageColumns, TextCell{' ', 0x1F});
  writeCells(page, 23, separator);
  writeCells(page, 24, help);
  const std::vector<std::string>& lines = folder().lines;
  for (int row = 0; row < kPageLines; ++row) {
    const int n = top + row;
    if (n <= kFileLines) writeCells(page, row, lines[static_cast<size_t>(n - 1)]);
  }
  std::copy(page, page + kTextPageRows * kTextPageColumns, Vga.pages[0]);
  benchmark::DoNotOptimize(Vga.pages);
}

void plainPaging() {
  int top = 1;
  plainPage(top);
  for (int i = 0; i < kKeysDown; ++i) plainPage(++top);
  for (int i = 0; i < kKeysUp; ++i) plainPage(--top);
  plainPage(top);
}

double secondsFor(void (*work)(), int64_t times) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < times; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ViewerPages(benchmark::State& state) {
  folder();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) pageThroughTheFile();
  const double viewerSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(state.iterations() * kPages);
  state.counters["us_per_page"] = 1e6 * viewerSeconds / double(state.iterations() * kPages);

  // The peer, timed over as many passes in this same run.
  const double plainSeconds = secondsFor(plainPaging, state.iterations());
  state.counters["times_plain"] = viewerSeconds / plainSeconds;
  setBackend(nullptr);
}
BENCHMARK(BM_ViewerPages)->Unit(benchmark::kMillisecond);

void BM_PlainPages(benchmark::State& state) {
  folder();
  for (auto _ : state) plainPaging();
  state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_PlainPages)->Unit(benchmark::kMillisecond);

// The large text, written once for each size and kind of line end and removed after its
// benchmark.
struct LargeText {
  LargeText(const char* fileName, const std::string& lineEnd, int64_t size) : name(fileName) {
    folder();
    std::ofstream out(name, std::ios::binary);
    std::string piece;
    for (int i = 1; bytes < size; ++i) {
      piece += fileLine(i) + lineEnd;
      if (piece.size() >= 1 << 20) bytes += int64_t(piece.size()), out << piece, piece.clear();
    }
    bytes += int64_t(piece.size()), out << piece;
  }
  ~LargeText() { std::filesystem::remove(name); }
  std::string name;
  int64_t bytes = 0;
};

// The floor: the file read in the viewer's pieces, its LFs counted.
int64_t countLines(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  // On a cache line, as the file's pieces are: some machines copy a read at a third of the
  // speed to a place 1 to 31 bytes past where the bytes sit in their page, and the floor is
  // read at its best.
  alignas(64) static char piece[65536];
  int64_t lines = 0;
  for (ssize_t got; (got = ::read(fd, piece, sizeof piece)) > 0;) {
    const char* at = piece;
    const char* end = at + got;
    while (const void* lf = std::memchr(at, '\n', size_t(end - at))) {
      ++lines;
      at = static_cast<const char*>(lf) + 1;
    }
  }
  ::close(fd);
  return lines;
}

void openInTheViewer(const std::string& name) {
  resetProgramState();
  setPacing(PacingSettings{kDefaultSpeed, true});
  Typist = std::make_unique<HeadlessBackend>(
      EventFeed(parseEvents("type " + name + "\nkey enter\nkey esc\n")));
  setBackend(Typist.get());
  viewTextFile();
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 where the host gives none.
int64_t statusKilobytes(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  int64_t kb = 0;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, length) == 0 && line[length] == ':')
      kb = std::strtoll(line + length + 1, nullptr, 10);
  std::fclose(status);
  return kb;
}

// Starts the peak of resident memory again from what is resident now.
void resetResidentPeak() {
  if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

void BM_ViewerOpensLargeText(benchmark::State& state) {
  const bool crlf = state.range(0) == 1;
  LargeText text(crlf ? "largecr.txt" : "largelf.txt", crlf ? "\r\n" : "\n",
                 state.range(1) * 1'000'000);
  state.SetLabel(std::string(crlf ? "CR LF " : "LF ") + std::to_string(state.range(1)) + " MB");
  countLines(text.name);  // in the page cache for both
  resetResidentPeak();
  const int64_t residentBefore = statusKilobytes("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) openInTheViewer(text.name);
  const double viewerSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int64_t peakAdded = statusKilobytes("VmHWM") - residentBefore;
  setBackend(nullptr);
  resetProgramState();  // the viewer's table is gone with its run; this lets go of the rest

  const auto floorStart = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < int64_t(state.iterations()); ++i)
    benchmark::DoNotOptimize(countLines(text.name));
  const double floorSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - floorStart).count();
  state.SetBytesProcessed(int64_t(state.iterations()) * text.bytes);
  state.counters["times_wc_l"] = viewerSeconds / floorSeconds;
  state.counters["peak_MB"] = double(peakAdded) * 1024 / 1e6;
  state.counters["peak_per_file"] = double(peakAdded) * 1024 / double(text.bytes);
}
BENCHMARK(BM_ViewerOpensLargeText)
    ->ArgsProduct({{1, 0}, {50, 200, 500}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zavo

BENCHMARK_MAIN();
