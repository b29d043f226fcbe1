// Runs programs headless inside a test: a fresh temporary working folder, every table of the
// system reset, and a headless backend fed from an events text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zavo::testing {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the input with these events lines (the events file's form).
  void useEvents(std::string_view eventsText);
  // Runs fn; returns -1 when it returned, else the status of the ProgramEnd that ended it
  // (0 endProgram, 2 events ran out). Runtime errors pass through to the test.
  int run(const std::function<void()>& fn);
  // The whole program, from start-up, as the zavo command runs it; returns its exit status.
  // (Not named runProgram: that is the Run command.)
  int runWholeProgram();

  void writeFile(const std::string& name, std::string_view bytes);
  std::string readFile(const std::string& name) const;
  bool fileExists(const std::string& name) const;
  // Copies a file of samples/ into the working folder.
  void copySample(const std::string& name);

  // The colour index at (x, y) of the current graphics mode's frame buffer.
  static int pixel(int x, int y);
  // The transcript of everything printed since SetUp (or since the last resetProgramState).
  static std::string transcript();

  std::filesystem::path dir;

 private:
  std::filesystem::path previous_;
};

std::filesystem::path sourceDir();

// The number of the runtime error that fn raises, or 0 when it raises none.
int errorRaisedBy(const std::function<void()>& fn);

// Does `change` again until the file's change time (nanoseconds since 1970) is no longer
// `changed`, or the file is gone: two changes within one tick of the host's file clock leave the
// same times. Fails the test when the time never moves.
void changeUntilTimesMove(const std::filesystem::path& file, int64_t changed,
                          const std::function<void()>& change);

}  // namespace zavo::testing

namespace zavo::testing {

// A PNG file as 8-bit RGB rows (three bytes a pixel); empty when it cannot be read.
struct PngPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // The pixel at (x, y) as 0xRRGGBB.
  uint32_t at(int x, int y) const;
};
PngPicture readPng(const std::filesystem::path& path);

// The characters in `length` text cells of 8x16 from (row, column) (from 1), each read back by
// the glyph its lit pixels make; '?' where no glyph matches. lit(x, y) tells whether a pixel is
// drawn in a foreground colour.
std::string cellText(const std::function<bool(int x, int y)>& lit, int row, int column, int length);
// The same in a screenshot whose background is black.
std::string cellText(const PngPicture& picture, int row, int column, int length);

// A file of the source tree (its path from the tree's top), whole; a failure of the test when
// it cannot be read.
std::string sourceFile(const std::string& name);
// A text's lines, without their ends.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace zavo::testing
