// Whether an output file could be made, and the system's reason when not: the caller's message
// names the file and says why, with nothing read from errno after other calls have run.
#pragma once

namespace zavo {

struct Opened {
  int error = 0;  // the errno of the call that failed; 0 when the file was made
  explicit operator bool() const { return error == 0; }
};

}  // namespace zavo
