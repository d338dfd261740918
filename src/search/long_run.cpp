// The long-tape step loop: longStep of long_tape.cpp and the output events
// of prognosis.cpp on the registers of long_run.h.
//
// The loop does not read and write the Tape at every step: it works on a
// window of 64 cells around the head, held in a 64-bit word, and writes the
// window back when the head is about to leave it and when the loop ends.
// The cells are numbered in direction R along the long tape's ring, q =
// (79 - word) * 16 + bit, so a move R is q + 1 and a move L is q - 1, modulo
// 1280; the window holds the cells base .. base + 63 in its bits 0 .. 63.
#include "search/long_run.h"

#include <bit>

#include "search/long_cycles.h"
#include "search/search_counts.h"

namespace tmguess {

namespace {

constexpr uint32_t cells = tapeWords * 16;  // 1280

// The Tape word that holds cells 16 n .. 16 n + 15.
uint32_t wordOf(uint32_t n) { return tapeWords - 1 - n % tapeWords; }

class Window {
 public:
  // The window placed so that cell q lies in its second word.
  Window(uint16_t* tape, uint32_t q) : tape_(tape) { load(q); }

  uint64_t bits = 0;
  uint32_t base = 0;  // the first cell, a multiple of 16
  int offset = 0;     // the head's cell in the window, 0..63

  uint32_t cell() const { return (base + static_cast<uint32_t>(offset)) % cells; }

  // After a move that left the window: place it afresh around the head.
  // Out of line, so that the step loop keeps its values in registers.
  [[gnu::noinline]] void recentre() {
    uint32_t q = (base + cells + static_cast<uint32_t>(offset)) % cells;
    store();
    load(q);
  }

  // The window placed afresh around cell q, the Tape being as it should.
  void moveTo(uint32_t q) { load(q); }

  void store() const {
    for (uint32_t k = 0; k < 4; ++k) tape_[wordOf(base / 16 + k)] = static_cast<uint16_t>(bits >> (16 * k));
  }

 private:
  void load(uint32_t q) {
    base = (q / 16 + tapeWords - 1) % tapeWords * 16;
    offset = static_cast<int>((q + cells - base) % cells);
    bits = 0;
    for (uint32_t k = 0; k < 4; ++k) bits |= uint64_t{tape_[wordOf(base / 16 + k)]} << (16 * k);
  }

  uint16_t* tape_;
};

}  // namespace

// Watches a run at its matched outputs for a pattern of long_cycles.h:
// the 16 cells up to the head, with no 1 on its other side, compared with
// those at a checkpoint taken after 1, 2, 4, 8, ... matched outputs.
struct PatternWatch {
  static constexpr uint32_t none = 0x10000;  // no 16 cells are this
  uint32_t cells = none;                     // at the checkpoint
  uint32_t cell = 0;                         // the head's cell at the checkpoint
  uint32_t produced = 0;                     // producedCount at the checkpoint
  uint32_t countdown = 1;                    // matched outputs until the next checkpoint
  uint32_t span = 1;
};

LongEnd stepOnLongTape(LongRegisters& run, bool outputFirst, bool mayPass, uint16_t* tape, const PackedTable& table,
                       const ExpectedDigits& expected) {
  constexpr uint32_t spanLimit = 1279;
  Window window(tape, (tapeWords - 1 - run.headWord) * 16 + static_cast<uint32_t>(std::countr_zero(run.headMask)));
  uint32_t spanR = run.spanR;
  uint32_t spanL = run.spanL;
  // currentState, as an entry that leads to it: the step loads the state's
  // entries from its offset (PackedTable::follow).
  PackedEntry state = PackedEntry::leadingTo(run.state);
  uint32_t budget = run.budget;
  uint32_t produced = run.produced;
  uint32_t bit = run.bit;
  LongEnd end = LongEnd::failed;
  PatternWatch watch;
  // At a matched output with spanL 0 (leftward false) or spanR 0.
  auto watchForPattern = [&](bool leftward) {
    // The 16 cells up to the head on the side the 1s lie on, marked with
    // the side.
    uint32_t here = PatternWatch::none;
    if (!leftward && window.offset >= 15)
      here = static_cast<uint32_t>(window.bits >> (window.offset - 15)) & 0xFFFF;
    else if (leftward && window.offset <= 48)
      here = (static_cast<uint32_t>(window.bits >> window.offset) & 0xFFFF) | 0x20000;
    const uint32_t cell = window.cell();
    if (here == watch.cells && here != PatternWatch::none && cell != watch.cell) {
      window.store();
      LongCycleRun pass{cell, leftward ? spanL : spanR, budget, expected.at(produced)};
      if (passLongCycles(pass, leftward, produced - watch.produced, tape, table)) {
        TMGUESS_SEARCH_COUNT(++counts::searchCounts.longPasses);
        (leftward ? spanL : spanR) = pass.behind;
        budget = pass.budget;
        produced = expected.positionOf(pass.next);
        window.moveTo(pass.cell);
        watch.countdown = ~0u;  // the run ends within the next turn
        watch.cells = PatternWatch::none;
        return;
      }
      watch.cells = PatternWatch::none;  // not one; wait for the next checkpoint
    }
    if (--watch.countdown == 0) {
      watch.cells = here;
      watch.cell = cell;
      watch.produced = produced;
      watch.span *= 2;
      watch.countdown = watch.span;
    }
  };

  if (outputFirst) goto output;
  for (;;) {
    TMGUESS_SEARCH_COUNT(counts::foundEnd = counts::longBudget);
    if (budget == 0) [[unlikely]]
      goto done;
    --budget;
    bit = static_cast<uint32_t>(window.bits >> window.offset) & 1;
    {
      const PackedEntry x = table.follow(state, bit);
      const int delta = x.delta();
      TMGUESS_SEARCH_COUNT(counts::foundEnd = counts::longUndefined);
      if (delta == 0) [[unlikely]]
        goto done;
      TMGUESS_SEARCH_COUNT(++counts::runSteps, ++counts::searchCounts.longSteps);
      window.bits ^= uint64_t{x.flip()} << window.offset;
      window.offset += delta;
      if (static_cast<unsigned>(window.offset) > 63) [[unlikely]]
        window.recentre();
      // The span counters, by the rules of the ring step: the counter on
      // the side the head moves to grows, the other shrinks.
      const bool right = delta > 0;
      uint32_t toward = right ? spanR : spanL;
      uint32_t away = right ? spanL : spanR;
      const uint32_t awayBefore = away;
      toward += (toward | x.write()) != 0;
      away -= away != 0;
      spanR = right ? toward : away;
      spanL = right ? away : toward;
      TMGUESS_SEARCH_COUNT(counts::foundEnd = counts::longSpan);
      if (toward > spanLimit && awayBefore == 0) [[unlikely]]
        goto done;
      state = x;
    }
    if (state.nextPair() != 0) [[likely]]
      continue;
  output:
    // An output event on the long tape: a mismatch fails the run without a poll.
    if (!expected.matches(produced, bit)) {
      TMGUESS_SEARCH_COUNT(counts::foundEnd = counts::longMismatch);
      if (expected.isPrognosis(produced)) end = LongEnd::prognosis;
      goto done;
    }
    ++produced;
    budget = grownBudget(static_cast<uint16_t>(budget), static_cast<uint16_t>(produced));
    if (mayPass && (spanL == 0 || spanR == 0)) watchForPattern(spanL != 0);
  }

done:
  window.store();
  uint32_t q = window.cell();
  run = LongRegisters{wordOf(q / 16), 1u << (q % 16), spanR, spanL, state.nextState(), budget, produced, bit};
  return end;
}

}  // namespace tmguess
