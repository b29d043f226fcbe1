// Pending: the Scripter. Delete as it is written for real.
#include "scripter/scripter.h"
namespace zavo {
void runScripter() {}
}  // namespace zavo
