// Passing over the turns of a run that repeats one (ring_cycles.h).
//
// Here a tape is taken in linear form, rotated so that bit 32 + r holds the
// cell r steps to the right of the head (r = -32..31; bit 0, the cell 32
// away, is blank between steps).
#include "search/ring_cycles.h"

#include <bit>

#include "engine/engine.h"
#include "packed/ring_word.h"

namespace tmguess {

namespace {

uint64_t linear(uint64_t tape) { return std::rotl(tape, 32); }
uint64_t ringWord(uint64_t linearTape) { return std::rotr(linearTape, 32); }

// The cells below cell r, and those up to cell r, in linear form (r = -31..31).
uint64_t below(int r) { return (uint64_t{1} << (32 + r)) - 1; }
uint64_t upTo(int r) { return r == 31 ? ~uint64_t{0} : below(r + 1); }

// Bits laid at bit `at` of a linear tape, cut off where they fall outside.
uint64_t laidAt(uint64_t bits, int at) {
  if (at >= 64 || at <= -64) return 0;
  return at >= 0 ? bits << at : bits >> -at;
}

// What `outputs` matches from record `first` on add to the budget, the
// ceiling aside: each record's growth is 4 more than the one before's.
uint32_t growthOver(const ExpectedDigit* first, uint32_t outputs) {
  return outputs * first->growth + 2 * outputs * (outputs - 1);
}

bool sameDigits(const ExpectedDigit* a, const ExpectedDigit* b, uint32_t outputs) {
  for (uint32_t t = 0; t < outputs; ++t)
    if (a[t].digit != b[t].digit) return false;
  return true;
}

}  // namespace

bool passTurns(const CycleWatch& watch, uint64_t read, uint64_t& tape, uint32_t& position, uint32_t& budget,
               const ExpectedDigit*& next) {
  if (ring::opposite(watch.tape)) return false;  // no checkpoint
  const uint32_t outputs = static_cast<uint32_t>(next - watch.next);
  if (outputs == 0) return false;

  // The turn's window: the cells it read, seen from the checkpoint's head.
  // The head moves one cell a step, so they lie side by side; a turn that
  // went 32 cells away or more does not qualify (the marks are kept mod 64).
  const uint64_t window = std::rotl(read, static_cast<int>((32 - watch.position) & 63));
  if ((window & 1) != 0 || ((window + (window & (~window + 1))) & window) != 0) return false;
  const int lo = std::countr_zero(window) - 32;
  const int hi = 31 - std::countl_zero(window);
  const uint32_t moved = (position - watch.position) & 63;
  const int d = static_cast<int>(moved ^ 32) - 32;  // the head's move over the turn, -32..31
  if (d < lo - 1 || d > hi + 1) return false;

  // The window holds what it held at the checkpoint, and ahead of it all is blank.
  const uint64_t start = linear(watch.tape);
  const uint64_t now = linear(tape);
  if (((start ^ now) & window) != 0) return false;
  if (d > 0 && hi < 31 && (start >> (33 + hi)) != 0) return false;
  if (d < 0 && (start & below(lo)) != 0) return false;

  // The turn's steps, from the budgets at both ends, unless the ceiling
  // came between them. A turn from here is then sure to keep the budget
  // above 0 where the last one did: it starts with no less, and each of its
  // outputs adds more.
  const uint32_t grown = growthOver(watch.next, outputs);
  if (watch.budget + grown >= budgetCeiling || budget < watch.budget) return false;
  const uint32_t steps = watch.budget + grown - budget;

  // How many turns from here keep the trail and the window within the ring:
  // the farthest 1 behind the window stays where it is, and the head must
  // not come 32 cells away from it. With nothing behind the window, the
  // turns are all alike, the last one's span included.
  uint32_t turnsInRing = ~0u;
  if (d > 0 && now != 0) {
    const int farthest = std::countr_zero(now) - 32;
    const int reach = hi > d ? hi : d;
    if (farthest < lo) {
      if (31 - reach + farthest < 0) return false;
      turnsInRing = static_cast<uint32_t>((31 - reach + farthest) / d) + 1;
    }
  } else if (d < 0 && now != 0) {
    const int farthest = 31 - std::countl_zero(now);
    const int reach = lo < d ? lo : d;
    if (farthest > hi) {
      if (31 - farthest + reach < 0) return false;
      turnsInRing = static_cast<uint32_t>((31 - farthest + reach) / -d) + 1;
    }
  }

  // Whole turns whose outputs all match: the turn's digits again, each
  // turn. When they are all one digit, the records count how far it goes on.
  uint32_t turns = turnsInRing;
  if (watch.next->alike >= outputs) {
    const uint32_t alike = next->digit == watch.next->digit ? next->alike : 0;
    if (alike / outputs < turns) turns = alike / outputs;
  } else {
    uint32_t matched = 0;
    while (matched < turns && sameDigits(next + matched * outputs, watch.next, outputs)) ++matched;
    turns = matched;
  }
  // And the budget kept below the ceiling, where each turn simply adds its
  // growth less its steps; each turn's outputs grow it by 4 * outputs more
  // each than the turn before's.
  uint32_t b = budget;
  uint32_t g = growthOver(next, outputs);
  const uint32_t more = 4 * outputs * outputs;
  for (uint32_t made = 0; made < turns; ++made, g += more) {
    if (b + g >= budgetCeiling) {
      turns = made;
      break;
    }
    b = b + g - steps;
  }
  if (turns == 0) return false;
  const ExpectedDigit* n = next + turns * outputs;

  // The tape after them: the window and what lies ahead as now, the turns'
  // trails behind it, d cells each as the last turn left its own, and what
  // lay behind before, moved off by as much.
  uint64_t after = now;
  if (d > 0) {
    const int trailAt = 32 + lo - d;  // the last turn's trail, cells lo - d .. lo - 1
    if (trailAt < 0) return false;
    const uint64_t trail = (now >> trailAt) & ((uint64_t{1} << d) - 1);
    const int shift = static_cast<int>(turns < 64 ? turns : 64) * d;
    after = (now & ~below(lo)) | laidAt(now & below(lo), -shift);
    for (uint32_t m = 1; m <= turns && m <= 64; ++m) after |= laidAt(trail, 32 + lo - static_cast<int>(m) * d);
  } else if (d < 0) {
    const int e = -d;
    const int trailAt = 33 + hi;  // the last turn's trail, cells hi + 1 .. hi + e
    if (trailAt + e > 64) return false;
    const uint64_t trail = (now >> trailAt) & ((uint64_t{1} << e) - 1);
    const int shift = static_cast<int>(turns < 64 ? turns : 64) * e;
    after = (now & upTo(hi)) | laidAt(now & ~upTo(hi), shift);
    for (uint32_t m = 1; m <= turns && m <= 64; ++m) after |= laidAt(trail, trailAt + static_cast<int>(m - 1) * e);
  }
  tape = ringWord(after);
  position += turns * moved;
  budget = b;
  next = n;
  return true;
}

}  // namespace tmguess
