// The one list of keys: the manual page and docs/keys.md tell exactly the keys of the table
// that --help prints, in its order and in its words.
#include "shell/keylist.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::linesOf;
using testing::sourceFile;

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries tableEntries() {
  Entries entries;
  for (const KeyUse& use : keyUses()) entries.emplace_back(use.keys, use.what);
  return entries;
}

std::string unescapedRoff(std::string text) {
  for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The KEYS section's tagged paragraphs: ".TP", ".B KEYS", then the words up to the next
// request.
Entries manualEntries(const std::string& page) {
  Entries entries;
  bool inKeys = false;
  std::string* what = nullptr;
  for (const std::string& line : linesOf(page)) {
    if (line.starts_with(".SH")) inKeys = line == ".SH KEYS";
    if (!inKeys) continue;
    if (line.starts_with(".B ") && what == nullptr && !entries.empty() &&
        entries.back().first.empty()) {
      entries.back().first = line.substr(3);
      what = &entries.back().second;
    } else if (line == ".TP") {
      entries.emplace_back();
      what = nullptr;
    } else if (line.starts_with(".")) {
      what = nullptr;
    } else if (what != nullptr) {
      *what += (what->empty() ? "" : " ") + unescapedRoff(line);
    }
  }
  return entries;
}

// The rows of the page's one table, its heading and rule left out.
Entries markdownEntries(const std::string& page) {
  Entries entries;
  bool heading = true;
  for (const std::string& line : linesOf(page)) {
    if (!line.starts_with("| ")) continue;
    if (heading) {
      heading = false;
      continue;
    }
    const size_t middle = line.find(" | ");
    if (middle == std::string::npos || !line.ends_with(" |")) {
      ADD_FAILURE() << "not a row of two cells: " << line;
      continue;
    }
    entries.emplace_back(line.substr(2, middle - 2),
                         line.substr(middle + 3, line.size() - middle - 5));
  }
  return entries;
}

TEST(KeyList, TheManualPageAndTheDocsTellTheTablesKeys) {
  const Entries table = tableEntries();
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(manualEntries(sourceFile("packaging/zavo.6.in")), table);
  EXPECT_EQ(markdownEntries(sourceFile("docs/keys.md")), table);
}

// The keys people ask for are all there: the window's own, the terminal's history, the
// selection and every way to paste.
TEST(KeyList, NamesEveryKeyOfTheWindow) {
  std::string keys;
  for (const KeyUse& use : keyUses()) keys += std::string(use.keys) + ", ";
  for (const char* key : {"F12, ", "Alt+F12", "Ctrl+F12", "Pause", "Alt+Enter", "Ctrl+Break",
                          "Shift+PgUp", "Shift+PgDn", "Wheel", "Drag with the left button",
                          "Shift+Insert", "Ctrl+Shift+V", "middle button", "Ctrl+letter"}) {
    EXPECT_NE(keys.find(key), std::string::npos) << key;
  }
}

TEST(KeyList, TheHelpsLinesFitTheTerminal) {
  for (const std::string& line : linesOf(keysHelpText())) {
    EXPECT_LE(line.size(), 79u) << line;
  }
}

}  // namespace
}  // namespace zavo
