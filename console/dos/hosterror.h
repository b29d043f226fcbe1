// The DOS error a failed host call stands for, raised: shared by the file channels and the
// safe file replacement, so that both answer a host failure alike.
#pragma once

namespace zavo {

[[noreturn]] void raiseHostError(int error);

}  // namespace zavo
