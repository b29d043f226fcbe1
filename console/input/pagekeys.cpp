#include "console/input/pagekeys.h"

namespace zavo {

LineEditorKeys PageKeys;

}  // namespace zavo
