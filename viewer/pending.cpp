// Pending: the text viewer. Delete as it is written for real.
#include "viewer/viewer.h"
namespace zavo {
void viewTextFile() {}
}  // namespace zavo
