#include "console/input/watch.h"

namespace zavo {

InputWatch Watch;

}  // namespace zavo
