// The film as an animated GIF: each picture the part of the screen that changed since the one
// before, drawn over it, with a colour table of its own, so that every colour is the screen's.
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "console/capture/video.h"
#include "console/capture/video_writer.h"

namespace zavo {

namespace {

constexpr int kGifColours = 256;

uint32_t packed(Rgb c) {
  return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

struct Box {
  int left, top, width, height;
};

// The smallest box holding every pixel in which the two pictures differ; empty when none does.
Box changedBox(const std::vector<Rgb>& before, const std::vector<Rgb>& after) {
  if (before.empty()) return {0, 0, kVideoWidth, kVideoHeight};
  int left = kVideoWidth, right = -1, top = kVideoHeight, bottom = -1;
  for (int y = 0; y < kVideoHeight; ++y) {
    const Rgb* a = &before[static_cast<size_t>(y) * kVideoWidth];
    const Rgb* b = &after[static_cast<size_t>(y) * kVideoWidth];
    if (std::memcmp(a, b, kVideoWidth * sizeof(Rgb)) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    for (int x = 0; x < kVideoWidth; ++x) {
      if (packed(a[x]) == packed(b[x])) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (bottom < 0) return {0, 0, 0, 0};
  return {left, top, right - left + 1, bottom - top + 1};
}

class GifVideo : public VideoWriter {
 public:
  explicit GifVideo(GifFileType* file) : file_(file) {}
  ~GifVideo() override {
    if (file_) EGifCloseFile(file_, nullptr);
  }
  void picture(std::span<const Rgb> pixels, double seconds, bool keep) override;
  void tone(double, double, double) override {}
  bool finish(double seconds) override;

 private:
  void writePending(int delay);

  GifFileType* file_;
  bool failed_ = false;
  std::vector<Rgb> written_;  // the picture the GIF shows after the frames written so far
  std::vector<Rgb> pending_;  // the newest picture, written once its delay is known
  long pendingAt_ = 0;        // in hundredths of a second from the start
  bool pendingKept_ = false;  // a screenshot of it was taken: it must be a frame of its own
};

// Browsers show a frame of one hundredth for ten: none is shorter than two.
constexpr long kShortestDelay = 2;

long hundredths(double seconds) {
  return std::lround(seconds * 100);
}

// Pictures shown within the shortest delay are one frame, the last of them, unless the one
// before was a screenshot's: that one is kept, and the newer is shown the shortest delay after
// it, a little late.
void GifVideo::picture(std::span<const Rgb> pixels, double seconds, bool keep) {
  const long at = hundredths(seconds);
  const bool same = std::equal(pixels.begin(), pixels.end(), pending_.begin(), pending_.end(),
                               [](Rgb a, Rgb b) { return packed(a) == packed(b); });
  if (same) {
    pendingKept_ = pendingKept_ || keep;
    return;
  }
  if (pending_.empty()) {
    pendingAt_ = at;
  } else if (at >= pendingAt_ + kShortestDelay || pendingKept_) {
    const long next = std::max(at, pendingAt_ + kShortestDelay);
    writePending(static_cast<int>(next - pendingAt_));
    pendingAt_ = next;
  }
  pending_.assign(pixels.begin(), pixels.end());
  pendingKept_ = keep;
}

bool GifVideo::finish(double seconds) {
  if (!pending_.empty())
    writePending(static_cast<int>(std::max(1L, hundredths(seconds) - pendingAt_)));
  int error = 0;
  const bool closed = EGifCloseFile(file_, &error) == GIF_OK;
  file_ = nullptr;
  return closed && !failed_;
}

// A local colour table of the box's colours; more than 256 in one box (mode 13's 256 and a
// pointer colour not among them) take the nearest of the first 256.
void GifVideo::writePending(int delay) {
  const Box box = changedBox(written_, pending_);
  if (box.width == 0) return;
  std::unordered_map<uint32_t, int> index;
  std::vector<GifColorType> colours;
  std::vector<GifByteType> pixels(static_cast<size_t>(box.width) * box.height);
  for (int y = 0; y < box.height; ++y) {
    for (int x = 0; x < box.width; ++x) {
      const Rgb c = pending_[static_cast<size_t>(box.top + y) * kVideoWidth + box.left + x];
      auto [at, fresh] = index.try_emplace(packed(c), static_cast<int>(colours.size()));
      if (fresh && colours.size() < kGifColours) {
        colours.push_back({c.r, c.g, c.b});
      } else if (fresh) {
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < kGifColours; ++i) {
          const int dr = colours[i].Red - c.r, dg = colours[i].Green - c.g,
                    db = colours[i].Blue - c.b;
          const int distance = dr * dr + dg * dg + db * db;
          if (distance < bestDistance) bestDistance = distance, best = i;
        }
        at->second = best;
      }
      pixels[static_cast<size_t>(y) * box.width + x] = static_cast<GifByteType>(at->second);
    }
  }
  int tableSize = 2;
  while (tableSize < static_cast<int>(colours.size())) tableSize *= 2;
  colours.resize(tableSize, GifColorType{0, 0, 0});
  ColorMapObject* map = GifMakeMapObject(tableSize, colours.data());
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  bool fine = map && EGifPutExtension(file_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                                      extension) == GIF_OK;
  fine = fine &&
         EGifPutImageDesc(file_, box.left, box.top, box.width, box.height, false, map) == GIF_OK;
  for (int y = 0; fine && y < box.height; ++y) {
    fine = EGifPutLine(file_, &pixels[static_cast<size_t>(y) * box.width], box.width) == GIF_OK;
  }
  GifFreeMapObject(map);
  if (!fine) failed_ = true;
  written_ = pending_;
}

}  // namespace

std::unique_ptr<VideoWriter> openGifVideo(const std::string& path, std::string& problem) {
  // Made as any other output is, for whoever may read it (giflib's own open keeps it private).
  const int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (handle < 0) {
    problem = std::strerror(errno);
    return nullptr;
  }
  int error = 0;
  GifFileType* file = EGifOpenFileHandle(handle, &error);
  if (!file) {
    close(handle);
    problem = GifErrorString(error);
    return nullptr;
  }
  EGifSetGifVersion(file, true);
  // Shown once through, not over and over: a film ends.
  bool fine = EGifPutScreenDesc(file, kVideoWidth, kVideoHeight, 8, 0, nullptr) == GIF_OK;
  if (!fine) {
    problem = GifErrorString(file->Error);
    EGifCloseFile(file, nullptr);
    return nullptr;
  }
  return std::make_unique<GifVideo>(file);
}

}  // namespace zavo
