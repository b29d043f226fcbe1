// endProgram: every channel closed, and the program ended with status 0.
#include <gtest/gtest.h>

#include "console/dos/files.h"
#include "console/services.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

class EndProgramTest : public testing::ProgramTest {};

TEST_F(EndProgramTest, ClosesEveryChannelAndEndsWithStatusZero) {
  writeFile("in.txt", "1\r\n");
  openFile("in.txt", FileMode::input, 1);
  openFile("out.txt", FileMode::output, 4);
  writeLine(4, "kept");
  EXPECT_EQ(run([] {
              endProgram();
              ADD_FAILURE() << "endProgram returned";
            }),
            0);
  EXPECT_EQ(readFile("out.txt"), "kept\r\n") << "the output channel was flushed and closed";
  // Both channels are free again.
  openFile("in.txt", FileMode::input, 1);
  openFile("in.txt", FileMode::input, 4);
  closeAllFiles();
}

}  // namespace
}  // namespace zavo
