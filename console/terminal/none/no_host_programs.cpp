// A build without host programs (the page): there is no host to start them on, so the
// interpreter finds none and never runs one; the pseudo-terminal and libvterm stay out.
#include <cerrno>

#include "console/terminal/session.h"

namespace zavo {

bool hostProgramsAvailable() {
  return false;
}

int runHostProgram(const std::filesystem::path&, const std::vector<std::string>&) {
  return ENOSYS;
}

}  // namespace zavo
