// Passing over turns of a cycle (ring_cycles.h).
#include "engine/ring_cycles.h"

#include "engine/ring_word.h"

namespace tmguess {

namespace {

constexpr uint32_t mostOutputs = 64;   // per turn; longer cycles are stepped as they come
constexpr uint32_t mostSteps = 4096;   // per turn

}  // namespace

void passCycles(uint64_t tape, uint32_t outputs, uint32_t& position, uint32_t& budget, const ExpectedDigit*& next,
                const PackedTable& table) {
  // The digits of those outputs come again in the next turn; where the Row
  // goes on otherwise, no whole turn is left to pass over.
  for (uint32_t k = 0; k < outputs; ++k)
    if (next[k].digit != next[static_cast<int>(k) - static_cast<int>(outputs)].digit) return;

  // One turn, made once more on copies: the steps from each output to the
  // next, and the digits.
  uint32_t gaps[mostOutputs];
  uint32_t digits[mostOutputs];
  uint32_t made = 0;
  uint32_t moved = 0;  // the head's move over the turn; only its value mod 32 counts
  uint64_t word = tape;
  uint32_t state = 0;
  uint32_t gap = 0;
  for (uint32_t steps = 0;; ++steps) {
    if (steps == mostSteps) return;
    const uint32_t read = word & 1;
    const PackedEntry x = table.lookUp(state, read);
    word = ring::moved(word ^ x.flip(), x.fields());
    if (word & ring::oppositeBit) return;  // not met on a turn the run has made; no shortcut then
    moved += x.fields();
    state = x.nextState();
    ++gap;
    if (state != 0) continue;
    if (made == mostOutputs) return;
    gaps[made] = gap;
    digits[made] = read;
    ++made;
    gap = 0;
    if (word == tape) break;
  }

  // Whole turns, while every output of the turn matches with the budget
  // never at 0 before a step (a grownBudget after each).
  for (;;) {
    uint32_t b = budget;
    const ExpectedDigit* n = next;
    for (uint32_t k = 0; k < made; ++k) {
      if (b < gaps[k] || n->digit != digits[k]) return;
      b -= gaps[k];
      b = n->grow(b);
      ++n;
    }
    budget = b;
    next = n;
    position += moved;
  }
}

}  // namespace tmguess
