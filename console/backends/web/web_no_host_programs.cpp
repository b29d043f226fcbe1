// The page has no host to start programs on: its backend says so, so the interpreter finds
// none and never gets here; the pseudo-terminal and its terminal stay out of the page.
#include <cerrno>

#include "console/terminal/session.h"

namespace zavo {

int runHostProgram(const std::filesystem::path&, const std::vector<std::string>&) {
  return ENOSYS;
}

}  // namespace zavo
