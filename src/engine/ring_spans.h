// The span counters of a ring-phase run as one small number, and a table of
// what every move makes of it.
//
// On the ring both counters stay within 0..31, and when both are above 0
// their sum (the distance between the outermost 1s) is at most 31: a move
// that would break this is the span limit, where the run leaves the ring.
// So the pair fits an index spanR * 32 + spanL, and one table load per step
// replaces the counting rules of the ring step (ring_step.cpp), which are
// what fills the table.
#pragma once

#include <array>
#include <cstdint>

namespace tmguess::ringspans {

inline constexpr uint32_t side = 32;
inline constexpr uint32_t count = side * side;
// The move reached the span limit: the run goes on on the long tape.
inline constexpr uint16_t limitReached = 0xFFFF;
// Marks an index that is not the result of a move; the step loop leaves
// for its slow path on it, as on limitReached.
inline constexpr uint16_t notMoved = 0x8000;
// The row of the table an undefined entry points to: it moves nothing and
// gives the index back marked notMoved, so the step loop needs no test of
// its own for undefined entries.
inline constexpr uint32_t undefinedRow = 4;

inline constexpr uint32_t indexOf(uint32_t spanR, uint32_t spanL) { return spanR * side + spanL; }
inline constexpr uint32_t spanROf(uint32_t index) { return index / side; }
inline constexpr uint32_t spanLOf(uint32_t index) { return index % side; }

// Whether a pair of counters is one a ring-phase run can have.
inline constexpr bool onRing(uint32_t spanR, uint32_t spanL) {
  return spanR < side && spanL < side && (spanR == 0 || spanL == 0 || spanR + spanL < side);
}

// The rules of the ring step for ActionCode `code` (write code & 1, move R
// below 2, L otherwise).
inline constexpr uint16_t after(uint32_t index, uint32_t code) {
  uint32_t spanR = spanROf(index);
  uint32_t spanL = spanLOf(index);
  if (!onRing(spanR, spanL)) return limitReached;  // never met: the pairs above stay among themselves
  uint32_t write = code & 1;
  if (code < 2) {
    uint32_t spanLBefore = spanL;
    if (write || spanR != 0) ++spanR;
    if (spanL != 0) --spanL;
    if (spanLBefore == 0 && spanR > 31) return limitReached;
  } else {
    uint32_t spanRBefore = spanR;
    if (spanR != 0) --spanR;
    if (write || spanL != 0) ++spanL;
    if (spanRBefore == 0 && spanL > 31) return limitReached;
  }
  return static_cast<uint16_t>(indexOf(spanR, spanL));
}

// The index after a move is table[code * count + index].
inline constexpr std::array<uint16_t, (undefinedRow + 1) * count> table = [] {
  std::array<uint16_t, (undefinedRow + 1) * count> t{};
  for (uint32_t code = 0; code < 4; ++code)
    for (uint32_t index = 0; index < count; ++index) t[code * count + index] = after(index, code);
  for (uint32_t index = 0; index < count; ++index) t[undefinedRow * count + index] = static_cast<uint16_t>(index | notMoved);
  return t;
}();

}  // namespace tmguess::ringspans
