// The given beginning as the fast search compares outputs with it: one byte
// per Row position, and beyond givenLength a value no output digit has. So a
// single compare tells a match from "mismatch or prognosis", and only the
// rarer second case needs to look at givenLength.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace tmguess {

class ExpectedDigits {
 public:
  explicit ExpectedDigits(const Engine& e) : given_(e.givenLength) {
    for (uint32_t p = 0; p < sizeof digits_; ++p) digits_[p] = noDigit;
    for (uint32_t p = 0; p < given_; ++p) digits_[p] = e.Row[p] > 1 ? noDigit : static_cast<uint8_t>(e.Row[p]);
  }

  // Whether the output `bit` at position p matches the Row (p < givenLength).
  bool matches(uint32_t p, uint32_t bit) const { return digits_[p] == bit; }
  // Whether an output at position p is the prognosis (p >= givenLength).
  bool isPrognosis(uint32_t p) const { return p >= given_; }
  // Ctrl-C: the given beginning shrinks to what the run has matched.
  void cutTo(uint32_t p) {
    for (uint32_t q = p; q < given_; ++q) digits_[q] = noDigit;
    given_ = p;
  }
  uint32_t givenLength() const { return given_; }

 private:
  static constexpr uint8_t noDigit = 2;
  uint32_t given_;
  uint8_t digits_[rowLength + 16];  // positions up to rowLength: producedCount never passes it
};

}  // namespace tmguess
