// The keys the line editor lets a group above it take first: the terminal's history pages back
// with Shift+PgUp and Shift+PgDn at the interpreter's prompt too, after its programs ended. A
// group above installs itself here, so that input/ includes nothing above it.
#pragma once

#include <string_view>

namespace zavo {

struct LineEditorKeys {
  // True when the key was taken and the line editor must not see it.
  bool (*take)(std::string_view keyText) = nullptr;
};

// The taker in use; an empty one takes nothing.
extern LineEditorKeys PageKeys;

}  // namespace zavo
