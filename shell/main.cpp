#include "shell/program.h"
#include "console/error.h"
int main() {
  try {
    zavo::startProgram();
  } catch (const zavo::ProgramEnd& end) {
    return end.status;
  }
}
