// Which films this build and installation can make, before one is started: .gif always; .mkv,
// .mp4 and .webm through the libav plugin, when it is installed and its libav has the encoders.
#pragma once

#include <string>

namespace zavo {

// False, with the reason in `why`, when a film named `path` cannot be made here at all (its
// plugin or encoder is missing): not a file that cannot be written, but a run asked for
// something this installation lacks. True for every other name (startVideo judges those).
bool filmKindAvailable(const std::string& path, std::string& why);

}  // namespace zavo
