// A build without films (the page): its command line is the page's address, and giflib and
// libav are the host's, not the browser's. The session's film asks for a writer and is told why
// there is none.
#include "console/capture/video_writer.h"

namespace zavo {

std::unique_ptr<VideoWriter> openGifVideo(const std::string&, std::string& problem) {
  problem = "the page makes no films";
  return nullptr;
}

std::unique_ptr<VideoWriter> openAvVideo(const std::string&, std::string& problem) {
  problem = "the page makes no films";
  return nullptr;
}

}  // namespace zavo
