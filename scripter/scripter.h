// The Scripter: script files of counted command lines.
#pragma once

namespace zavo {

void runScripter();

}  // namespace zavo
