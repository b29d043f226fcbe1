// The BASIC generator: a 24-bit linear congruential state, reseeded from a real's bit pattern.
#include <cstdint>
#include <cstring>

#include "console/machine_part.h"
#include "console/services.h"

namespace zavo {

namespace {

constexpr uint32_t kStartState = 327680;
constexpr uint32_t kMultiplier = 16598013;
constexpr uint32_t kIncrement = 12820163;
constexpr uint32_t kStateMask = 0xFFFFFF;

struct RandomGenerator {
  uint32_t state = kStartState;

  bool operator==(const RandomGenerator&) const = default;
};

MachinePart<RandomGenerator> RandomPart{"random numbers", MachineLayer::root};
uint32_t& RandomState = RandomPart.value.state;

}  // namespace

float randomNumber() {
  // The product needs 48 bits before the mask brings it back to 24.
  RandomState =
      static_cast<uint32_t>((uint64_t{RandomState} * kMultiplier + kIncrement) & kStateMask);
  // Every 24-bit state divided by 2^24 is exact in single precision, and below 1.
  return static_cast<float>(RandomState) / 16777216.0f;
}

void seedRandom(double seed) {
  // The real as it lies in memory: four little-endian 16-bit words, the sign, exponent and
  // top of the mantissa in the two highest.
  uint64_t bits;
  std::memcpy(&bits, &seed, sizeof bits);
  const uint32_t high = static_cast<uint32_t>(bits >> 48) & 0xFFFF;
  const uint32_t second = static_cast<uint32_t>(bits >> 32) & 0xFFFF;
  RandomState = ((high ^ second) << 8) | (RandomState & 0xFF);
}

void resetRandom() {
  RandomState = kStartState;
}

}  // namespace zavo
