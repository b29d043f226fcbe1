// The keys a person uses in the window, in one table: `zavo --help` prints it, and the manual
// page and docs/keys.md are held to it by a test, so that the three never tell different keys.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zavo {

struct KeyUse {
  std::string_view keys;  // as a person presses them: "Shift+PgUp, Shift+PgDn"
  std::string_view what;  // one plain paragraph, the same words everywhere it is shown
};

std::span<const KeyUse> keyUses();

// The table as --help shows it: each entry's keys, then its words wrapped within `width`
// columns and indented.
std::string keysHelpText(int width = 79);

}  // namespace zavo
