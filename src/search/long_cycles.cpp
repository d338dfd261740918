// Passing over turns of a pattern on the long tape (long_cycles.h).
#include "search/long_cycles.h"

namespace tmguess {

namespace {

constexpr uint32_t cells = tapeWords * 16;  // the long tape, 1280 cells
constexpr uint32_t spanLimit = 1279;
constexpr uint32_t mostOutputs = 64;  // per turn
constexpr uint32_t mostSteps = 4096;  // per turn

// 128 cells of the long tape, cell first + k at bit k. Cells are numbered
// in direction R: cell q is bit q % 16 of the word that holds cells 16 n ..
// 16 n + 15, n = q / 16 (long_run.cpp).
using Cells = unsigned __int128;
constexpr int reach = 64;  // the head's bit in Cells
constexpr Cells one = 1;

uint32_t wordIndex(uint32_t n) { return tapeWords - 1 - n % tapeWords; }

Cells cellsFrom(const uint16_t* tape, uint32_t first) {
  const uint32_t n = first / 16;
  const uint32_t skip = first % 16;
  Cells value = 0;
  for (uint32_t k = 0; k < 8; ++k) value |= Cells{tape[wordIndex(n + k)]} << (16 * k);
  value >>= skip;
  if (skip != 0) value |= Cells{tape[wordIndex(n + 8)]} << (128 - skip);
  return value;
}

// Writes the cells of `value` that `mask` selects, from cell first on.
void putCells(uint16_t* tape, uint32_t first, Cells value, Cells mask) {
  const uint32_t n = first / 16;
  const int skip = static_cast<int>(first % 16);
  for (int k = 0; k < 9; ++k) {
    const int at = 16 * k - skip;  // the buffer bit of the word's bit 0
    if (at >= 128) break;
    const uint32_t bits = static_cast<uint32_t>(at >= 0 ? value >> at : value << -at) & 0xFFFF;
    const uint32_t select = static_cast<uint32_t>(at >= 0 ? mask >> at : mask << -at) & 0xFFFF;
    uint16_t& word = tape[wordIndex(n + static_cast<uint32_t>(k))];
    word = static_cast<uint16_t>((word & ~select) | (bits & select));
  }
}

// The buffer bits from..to (to included).
Cells span(int from, int to) {
  const Cells upTo = to >= 127 ? ~Cells{0} : (one << (to + 1)) - 1;
  return upTo & ~((one << from) - 1);
}

}  // namespace

bool passLongCycles(LongCycleRun& run, bool leftward, uint32_t outputs, uint16_t* tape, const PackedTable& table) {
  if (outputs == 0 || outputs > mostOutputs) return false;
  // The cells around the head (the head's at bit `reach`), as they are now
  // and as one turn leaves them.
  const uint32_t first = (run.cell + cells - reach) % cells;
  const Cells before = cellsFrom(tape, first);
  Cells after = before;

  // One turn: the steps to each output and its digit, the cells read, and
  // the highest value the span limit looks at: the counter behind the head
  // after a move ahead with no 1 ahead of the head. Ahead is right for a
  // pattern that moves right, left for one that moves left, and behind the
  // other way; the counters behind and ahead are spanR and spanL, or the
  // other way round, and change by the same rules.
  const int facing = leftward ? -1 : 1;
  uint32_t gaps[mostOutputs];
  uint32_t digits[mostOutputs];
  uint32_t made = 0;
  uint32_t gap = 0;
  int head = reach;
  int lowest = reach;
  int highest = reach;
  uint32_t state = 0;
  uint32_t behind = run.behind;
  uint32_t ahead = 0;
  uint32_t highestAtLimit = 0;
  for (uint32_t steps = 0; made < outputs; ++steps) {
    if (steps == mostSteps) return false;
    const uint32_t read = static_cast<uint32_t>(after >> head) & 1;
    const PackedEntry x = table.lookUp(state, read);
    if (!x.defined()) return false;
    after = (after & ~(one << head)) | Cells{x.write()} << head;
    const int delta = x.delta();
    head += delta;
    if (head < 1 || head > 126) return false;
    lowest = head < lowest ? head : lowest;
    highest = head > highest ? head : highest;
    if (delta == facing) {
      const bool limitSide = ahead == 0;
      behind += x.write() | (behind != 0);
      ahead -= ahead != 0;
      if (limitSide) {
        if (behind > spanLimit) return false;
        highestAtLimit = behind > highestAtLimit ? behind : highestAtLimit;
      }
    } else {
      if (behind == 0) return false;  // the farthest 1 behind is not far behind: no such pattern
      ahead += x.write() | (ahead != 0);
      behind -= 1;
    }
    state = x.nextState();
    ++gap;
    if (state == 0) {
      gaps[made] = gap;
      digits[made] = read;
      ++made;
      gap = 0;
    }
  }

  // A turn of the pattern: it moved ahead, it ends with no 1 ahead of the
  // head, the farthest 1 behind lies beyond every cell it read (so that
  // counter just grows by the move), and from the rearmost cell read on,
  // the cells seen from the head are as at the start. Cells beyond the copy
  // ahead are blank both times.
  const int shift = facing * (head - reach);
  if (shift <= 0 || ahead != 0) return false;
  const int rearmost = leftward ? highest - reach : reach - lowest;  // how far behind the head
  if (run.behind <= static_cast<uint32_t>(rearmost)) return false;
  if (behind != run.behind + static_cast<uint32_t>(shift)) return false;
  if (leftward) {
    // before's bits shift..highest against after's 0..highest - shift
    const Cells seen = span(0, highest - shift);
    if (((after << shift) & (seen << shift)) != (before & (seen << shift))) return false;
  } else {
    const Cells seen = span(lowest, 127 - shift);
    if (((after >> shift) & seen) != (before & seen)) return false;
  }

  // Whole turns: each must end matched and clear of the span limit. The turn
  // in which the run ends must end in a failure, with no output in it at or
  // beyond givenLength, since the tape of a run that hands over must be kept.
  uint32_t turns = 0;
  uint32_t budget = run.budget;
  const ExpectedDigit* next = run.next;
  for (;; ++turns) {
    uint32_t b = budget;
    const ExpectedDigit* n = next;
    bool fails = highestAtLimit + turns * static_cast<uint32_t>(shift) > spanLimit;
    for (uint32_t k = 0; k < outputs; ++k) {
      if (b < gaps[k]) {
        fails = true;
        break;
      }
      b -= gaps[k];
      if (n->digit == ExpectedDigits::noDigit) return false;
      if (n->digit != digits[k]) {
        fails = true;
        break;
      }
      b = n->grow(b);
      ++n;
    }
    if (fails) break;
    budget = b;
    next = n;
  }
  if (turns == 0) return false;

  // The run after those turns, with the cells it reads laid out around the
  // head as at the start.
  const uint32_t moved = turns * static_cast<uint32_t>(shift) % cells;
  run.cell = (run.cell + (leftward ? cells - moved : moved)) % cells;
  run.behind += turns * static_cast<uint32_t>(shift);
  run.budget = budget;
  run.next = next;
  putCells(tape, (run.cell + cells - reach) % cells, before, leftward ? span(0, highest) : span(lowest, 127));
  return true;
}

}  // namespace tmguess
