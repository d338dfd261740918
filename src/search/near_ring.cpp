// The near-ring run (near_ring.h) on two words: lo holds the cells 0 to 63
// steps to the right of the head in its bits 0..63, hi those 64 to 1 steps
// to the left in its bits 0..63 (bit 64 - d for d steps to the left). A
// move turns the pair by one bit, as a move turns the ring's word. While
// every 1 lies within 63 cells of the head, the pair holds the unbounded
// tape exactly; the first move that leaves a 1 64 cells away sets bit 0 of
// hi (bit 64 of the pair), and the run is given up there.
#include "search/near_ring.h"

#include "packed/ring_word.h"
#include "search/search_counts.h"

namespace tmguess {

bool failsNearRing(uint64_t ring, PackedEntry x, uint32_t budget, const ExpectedDigit* next,
                   const ExpectedDigits& expected, const PackedTable& table, NearRingHabit& habit) {
  // The ring's cells 0..31 to the right and 31..1 to the left; the 1 32
  // cells away that the limit's move left behind (bit 32) lies to the left
  // after a move R, to the right after a move L.
  const uint64_t right = x.turn() == ring::turnRight ? 0xFFFFFFFF : 0x1FFFFFFFF;
  uint64_t lo = ring & right;
  uint64_t hi = ring & ~right;
  // The step that reached the limit may be an output, of the symbol it read.
  uint32_t bit = x.read();
  const uint32_t lookAt = habit.lookFirst > 0 ? 0 : NearRingHabit::lookAfter;
  for (uint32_t steps = 0;; ++steps) {
    // A run that can no longer output a digit the Row still needs is not
    // made further (as on the long tape, search_run.cpp).
    if (steps == lookAt) {
      const bool hopeless = cannotMatch(table, expected, x.nextState(), x.nextPair() == 0 ? 1u << x.read() : 0,
                                        expected.positionOf(next));
      habit.lookFirst += hopeless ? 2 : -1;
      habit.lookFirst = habit.lookFirst < -NearRingHabit::most  ? -NearRingHabit::most
                        : habit.lookFirst > NearRingHabit::most ? NearRingHabit::most
                                                                : habit.lookFirst;
      if (hopeless) {
        TMGUESS_SEARCH_COUNT(counts::foundEnd = counts::notKnown);
        return true;
      }
    }
    if (x.nextPair() == 0) {
      TMGUESS_SEARCH_COUNT(counts::foundEnd = counts::longMismatch);
      if (next->digit != bit) return !expected.isPrognosis(expected.positionOf(next));
      budget = next->grow(budget);
      ++next;
    }
    TMGUESS_SEARCH_COUNT(counts::foundEnd = counts::longBudget);
    if (budget == 0) return true;
    if (steps == nearRingSteps) return false;
    --budget;
    bit = static_cast<uint32_t>(lo & 1);
    x = table.follow(x, bit);
    TMGUESS_SEARCH_COUNT(counts::foundEnd = counts::longUndefined);
    if (!x.defined()) return true;
    TMGUESS_SEARCH_COUNT(++counts::runSteps, ++counts::searchCounts.nearRingSteps);
    lo ^= x.flip();
    if (x.turn() == ring::turnRight) {
      const uint64_t carried = lo & 1;
      lo = lo >> 1 | hi << 63;
      hi = hi >> 1 | carried << 63;
    } else {
      const uint64_t carried = hi >> 63;
      hi = hi << 1 | lo >> 63;
      lo = lo << 1 | carried;
    }
    if ((hi & 1) != 0) return false;
  }
}

}  // namespace tmguess
