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

 private:
  void countAlike() {
    at_[positions - 1].alike = 1;
    for (uint32_t p = positions - 1; p-- > 0;)
      at_[p].alike = static_cast<uint16_t>(at_[p].digit == at_[p + 1].digit ? at_[p + 1].alike + 1 : 1);
  }

  static constexpr uint32_t positions = rowLength + 1;  // producedCount never passes rowLength
  uint32_t given_;
  ExpectedDigit at_[positions];
};

}  // namespace tmguess
