// The one list of exit statuses: the manual page, docs/automation.md and --help tell exactly its
// statuses, in its order, each in its words; the README speaks of none that is not in it.
#include "console/exitstatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/options.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::linesOf;
using testing::sourceFile;

using Rows = std::vector<std::pair<std::string, std::string>>;  // the status as shown, its text

// Lower case, without the markup of either page (roff's "\-", Markdown's backticks, quotes).
std::string plainWords(std::string text) {
  for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
  std::erase_if(text, [](char c) { return c == '`' || c == '"'; });
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The EXIT STATUS section's tagged paragraphs: ".TP", ".B STATUS", then its words (the words of
// the paragraph's own .B and .BR requests too) up to the next paragraph.
Rows manualRows(const std::string& page) {
  Rows rows;
  bool inSection = false;
  for (const std::string& line : linesOf(page)) {
    if (line.starts_with(".SH")) inSection = line == ".SH EXIT STATUS";
    if (!inSection) continue;
    if (line == ".TP") {
      rows.emplace_back();
    } else if (rows.empty()) {
      continue;
    } else if (line.starts_with(".B ") && rows.back().first.empty()) {
      rows.back().first = line.substr(3);
    } else if (line.starts_with(".B ") || line.starts_with(".BR ")) {
      rows.back().second += " " + line.substr(line.find(' ') + 1);
    } else if (!line.starts_with(".")) {
      rows.back().second += " " + line;
    }
  }
  return rows;
}

// The rows of the table under the page's "## Exit status", its heading and rule left out.
Rows markdownRows(const std::string& page) {
  Rows rows;
  bool inSection = false, heading = true;
  for (const std::string& line : linesOf(page)) {
    if (line.starts_with("## ")) inSection = line == "## Exit status";
    if (!inSection || !line.starts_with("| ")) continue;
    if (heading) {
      heading = false;
      continue;
    }
    const size_t middle = line.find(" | ");
    if (middle == std::string::npos || !line.ends_with(" |")) {
      ADD_FAILURE() << "not a row of two cells: " << line;
      continue;
    }
    rows.emplace_back(line.substr(2, middle - 2),
                      line.substr(middle + 3, line.size() - middle - 5));
  }
  return rows;
}

// Each row tells the list's status at its place, and its text holds the status's words.
void expectTheList(const Rows& rows, const std::string& where) {
  ASSERT_EQ(rows.size(), kExitStatusMeanings.size()) << where;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ExitStatusMeaning& meaning = kExitStatusMeanings[i];
    EXPECT_EQ(rows[i].first, meaning.shown) << where << ", row " << i + 1;
    EXPECT_NE(plainWords(rows[i].second).find(plainWords(meaning.when)), std::string::npos)
        << where << ": the row of " << meaning.shown << " does not say \"" << meaning.when
        << "\": " << rows[i].second;
  }
}

TEST(ExitStatus, TheListShowsItsOwnValues) {
  for (const ExitStatusMeaning& meaning : kExitStatusMeanings) {
    const std::string value = meaning.status == kSignalStatusBase
                                  ? std::to_string(kSignalStatusBase) + " + N"
                                  : std::to_string(meaning.status);
    EXPECT_EQ(meaning.shown, value);
  }
}

TEST(ExitStatus, TheManualPageAndTheDocsTellTheList) {
  expectTheList(manualRows(sourceFile("packaging/zavo.6.in")), "the manual page");
  expectTheList(markdownRows(sourceFile("docs/automation.md")), "docs/automation.md");
}

// --help sums the list up on a few lines: each status (128+N without blanks), then up to the
// next its words, in the list's order.
TEST(ExitStatus, TheHelpTellsTheList) {
  const std::string help = readCommandLine({"--help"}, std::nullopt).text;
  const size_t start = help.find("Exit status:");
  ASSERT_NE(start, std::string::npos);
  const std::string summary = std::regex_replace(
      help.substr(start + std::string("Exit status:").size()), std::regex("\\s+"), " ");
  std::vector<size_t> places;
  for (const ExitStatusMeaning& meaning : kExitStatusMeanings) {
    std::string shown = meaning.shown;
    std::erase(shown, ' ');
    const size_t found = summary.find(" " + shown + " ", places.empty() ? 0 : places.back() + 1);
    ASSERT_NE(found, std::string::npos) << shown << " in its place in: " << summary;
    places.push_back(found);
  }
  places.push_back(summary.size());
  for (size_t i = 0; i < kExitStatusMeanings.size(); ++i) {
    const std::string words = summary.substr(places[i], places[i + 1] - places[i]);
    EXPECT_NE(words.find(kExitStatusMeanings[i].when), std::string::npos)
        << "\"" << words << "\" does not say \"" << kExitStatusMeanings[i].when << "\"";
  }
}

// The README's "status N" are all statuses of the list.
TEST(ExitStatus, TheReadmeNamesOnlyTheListsStatuses) {
  const std::string readme = sourceFile("README.md");
  const std::regex mention("status (\\d+)");
  int mentions = 0;
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), mention);
       it != std::sregex_iterator(); ++it, ++mentions) {
    const int status = std::stoi((*it)[1]);
    EXPECT_TRUE(std::ranges::any_of(kExitStatusMeanings,
                                    [&](const auto& meaning) { return meaning.status == status; }))
        << "the README's status " << status;
  }
  EXPECT_GT(mentions, 0);
}

}  // namespace
}  // namespace zavo
