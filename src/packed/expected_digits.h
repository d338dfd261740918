// The given beginning as the fast search compares outputs with it: a record
// per Row position with the digit expected there, and beyond givenLength a
// value no output digit has. So a single compare tells a match from
// "mismatch or prognosis", and only the rarer second case needs to look at
// givenLength. Each record also holds the budget growth a match there earns,
// so the ring loop can follow producedCount as a pointer to the record of
// the next position and need not keep the count itself.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace tmguess {

// Eight bytes, so that a record's position is a shift away from its address.
struct alignas(8) ExpectedDigit {
  uint16_t digit;   // the Row digit, or ExpectedDigits::noDigit
  uint16_t growth;  // what a match here adds to the budget: 4 * (p + 1 + 2), the count already raised
  uint16_t alike;   // 1..561: how many records from here on hold this digit, this one included

  // The budget after a match here (grownBudget).
  uint32_t grow(uint32_t budget) const {
    const uint32_t sum = budget + growth;
    return sum < budgetCeiling ? sum : budgetCeiling;
  }
};

class ExpectedDigits {
 public:
  static constexpr uint16_t noDigit = 2;

  explicit ExpectedDigits(const Engine& e) : given_(e.givenLength) {
    for (uint32_t p = 0; p < positions; ++p)
      at_[p] = ExpectedDigit{p < given_ && e.Row[p] <= 1 ? e.Row[p] : noDigit, static_cast<uint16_t>(4 * (p + 3)), 1};
    countAlike();
  }

  // Whether the output `bit` at position p matches the Row (p < givenLength).
  bool matches(uint32_t p, uint32_t bit) const { return at_[p].digit == bit; }
  // Whether an output at position p is the prognosis (p >= givenLength).
  bool isPrognosis(uint32_t p) const { return p >= given_; }
  // The record of position p, and the position of a record.
  const ExpectedDigit* at(uint32_t p) const { return at_ + p; }
  uint32_t positionOf(const ExpectedDigit* record) const { return static_cast<uint32_t>(record - at_); }
  // The digits the outputs at positions p to givenLength - 1 must have, bit
  // d for digit d (and bit 2 for a Row value that is no digit, which none
  // matches); 0 from givenLength on.
  uint32_t digitsNeededFrom(uint32_t p) const {
    if (p >= given_) return 0;
    uint32_t needed = 1u << at_[p].digit;
    const uint32_t other = p + at_[p].alike;  // the first record with another digit
    if (other < given_) needed |= 1u << at_[other].digit;
    return needed;
  }
  // Ctrl-C: the given beginning shrinks to what the run has matched.
  void cutTo(uint32_t p) {
    for (uint32_t q = p; q < given_; ++q) at_[q].digit = noDigit;
    given_ = p;
    countAlike();
  }
  uint32_t givenLength() const { return given_; }

  // Positions p to p + 63 as bits 0 to 63: those given, and those where an
  // output 0, or an output 1, matches.
  struct Window {
    uint64_t given;        // bit n: position p + n is below givenLength
    uint64_t zeroMatches;  // bit n: an output 0 at p + n matches the Row
    uint64_t oneMatches;   // bit n: an output 1 at p + n matches the Row
  };
  Window windowFrom(uint32_t p) const {
    return Window{bitsFrom(givenBits_, p), bitsFrom(zeroBits_, p), bitsFrom(oneBits_, p)};
  }

 private:
  void countAlike() {
    at_[positions - 1].alike = 1;
    for (uint32_t p = positions - 1; p-- > 0;)
      at_[p].alike = static_cast<uint16_t>(at_[p].digit == at_[p + 1].digit ? at_[p + 1].alike + 1 : 1);
    for (uint32_t w = 0; w < bitWords; ++w) givenBits_[w] = zeroBits_[w] = oneBits_[w] = 0;
    for (uint32_t p = 0; p < given_; ++p) {
      const uint64_t bit = uint64_t{1} << (p & 63);
      givenBits_[p >> 6] |= bit;
      if (at_[p].digit == 0) zeroBits_[p >> 6] |= bit;
      if (at_[p].digit == 1) oneBits_[p >> 6] |= bit;
    }
  }
  static constexpr uint32_t bitWords = (rowLength + 1 + 63) / 64 + 1;  // one more, for a window's second word
  static uint64_t bitsFrom(const uint64_t* bits, uint32_t p) {
    const uint32_t shift = p & 63;
    const uint64_t low = bits[p >> 6] >> shift;
    return shift == 0 ? low : low | bits[(p >> 6) + 1] << (64 - shift);
  }

  static constexpr uint32_t positions = rowLength + 1;  // producedCount never passes rowLength
  uint32_t given_;
  ExpectedDigit at_[positions];
  uint64_t givenBits_[bitWords];  // bit p: p < givenLength
  uint64_t zeroBits_[bitWords];   // bit p: an output 0 at p matches
  uint64_t oneBits_[bitWords];    // bit p: an output 1 at p matches
};

}  // namespace tmguess
