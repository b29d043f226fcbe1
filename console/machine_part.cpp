// The list of the machine's parts, in the root so that every group's records can join it
// whichever groups a program links; the reset that walks it is machine.cpp's.
#include "console/machine_part.h"

namespace zavo {

namespace {
constinit MachinePartLink* FirstPart = nullptr;
}  // namespace

// Kept in order of layer, highest first; within a layer in the order the parts came.
MachinePartLink::MachinePartLink(const char* name, MachineLayer layer)
    : name_(name), layer_(layer) {
  MachinePartLink** at = &FirstPart;
  while (*at && (*at)->layer_ >= layer) at = &(*at)->next_;
  next_ = *at;
  *at = this;
}

MachinePartLink* firstMachinePart() {
  return FirstPart;
}

}  // namespace zavo
