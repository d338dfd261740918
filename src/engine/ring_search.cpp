// The ring phase of the search. Each step is the ring step of
// ring_step.cpp, each choice point and backtrack those of enumeration.cpp,
// each output event that of prognosis.cpp, on the registers of
// ring_search.h; the comments say where the form differs.
#include "engine/ring_search.h"

#include "engine/ring_spans.h"
#include "engine/ring_word.h"

namespace tmguess {

namespace {

// Whether every frame is at its last alternative, so that the run now
// starting is the last one of the search.
bool lastRunOfSearch(const PackedTable& table, const FastFrame* frames, uint32_t depth) {
  for (uint32_t n = 0; n < depth; ++n)
    if (table.alternative(frames[n].entry) < frames[n].last) return false;
  return true;
}

}  // namespace

RingEnd searchOnRing(RingPhase& phase, RingStart start, PackedTable& table, FastFrames& frames,
                     const ExpectedDigits& expected, Engine& e) {
  const uint32_t stateLimit = e.stateLimit;
  uint32_t ring = phase.run.ring;
  uint32_t position = phase.run.position;
  uint32_t spans = phase.run.spans;
  uint32_t state = phase.run.state;
  uint32_t budget = phase.run.budget;
  // producedCount, as the record of its position in the given digits.
  const ExpectedDigit* next = expected.at(phase.run.produced);
  uint32_t bit = phase.run.bit;
  PackedEntry x = phase.entry;
  FastFrame* const stack = frames.data();
  uint32_t depth = frames.depth();
  uint32_t topState = phase.topState;
  bool waysOutKnown = phase.waysOutKnown;
  RingEnd end;

  switch (start) {
    case RingStart::step:
      goto step;
    case RingStart::carryOut:
      goto carryOut;
    case RingStart::backtrack:
      goto backtrack;
  }

step:
  // Read and look up. Nothing changes before the budget is known to allow
  // the step: an exhausted budget leaves the registers as they are.
  x = table.lookUp(state, ring & 1);
  if (budget == 0) goto backtrack;
  --budget;
  bit = ring & 1;

carryOut:
  // Carry out entry x, then step on until the run needs more than an
  // ordinary step. At the top of each round the head stands on the cell the
  // step read, which has not been written yet: ring & 1 is readBit.
  for (;;) {
    const uint32_t readNow = ring & 1;
    // The cell the move brings under the head is not the one written, so
    // the next read need not wait for the write: it is bit 1 of the ring
    // for a move R, bit 31 for a move L.
    const uint32_t turn = x.word;  // only its low five bits count, see packed_table.h
    const uint32_t readNext = (ring >> (turn & 31)) & 1;
    const uint32_t movedSpans = ringspans::table[x.spanRow() + spans];
    if (movedSpans & ringspans::notMoved) [[unlikely]] {
      // An undefined entry (which moves nothing), or the span limit.
      bit = readNow;
      if (!x.defined()) goto pushChoice;
      ring = ring::moved(ring ^ x.flip(), turn);
      position += turn;
      end = RingEnd::spanLimit;
      goto done;
    }
    ring = ring::moved(ring ^ x.flip(), turn);
    position += turn;
    spans = movedSpans;
    state = x.nextState();
    if (state == 0) [[unlikely]] {
      // An output event: a match counts and grows the budget (grownBudget).
      if (next->digit != readNow) {
        bit = readNow;
        goto unmatchedOutput;
      }
      budget += next->growth;
      budget = budget < budgetCeiling ? budget : budgetCeiling;
      ++next;
    }
    // The next step: both entries of the new state are at hand, the read
    // picks one.
    x = table.lookUp(state, readNext);
    if (budget == 0) [[unlikely]] {
      bit = readNow;
      goto backtrack;
    }
    --budget;
  }

pushChoice:
  // A choice point: save the run before anything is written and try the
  // entry's first alternative. The top frame changes, and its ways out
  // with it.
  {
    uint32_t i = state + bit;
    frames.push(e, depth++, i, topState, stateLimit,
                RingRun{ring, position, spans, budget, expected.positionOf(next)});
    waysOutKnown = false;
    table.define(i);
    x = table[i];
  }
  goto carryOut;

unmatchedOutput:
  if (expected.isPrognosis(expected.positionOf(next))) {
    end = RingEnd::prognosis;
    goto done;
  }
  // A ring mismatch: the 1st, 2049th, 4097th, ... since start-up polls the keys.
  if ((phase.pollCounter++ & 2047) == 0) {
    end = RingEnd::pollDue;
    goto done;
  }

backtrack:
  // The newest choice point with an alternative left gets it, and its run
  // is restored; exhausted ones on the way are withdrawn.
  for (;;) {
    if (depth == 0) {
      end = RingEnd::exhausted;
      goto done;
    }
    const FastFrame& f = stack[depth - 1];
    const uint32_t i = f.entry;
    if (!table.advance(i, f.freshFirst, f.last, f.frameTop, topState)) {
      --depth;
      waysOutKnown = false;
      continue;
    }
    x = table[i];
    if (x.nextState() != 0) {
      // A run that starts in a state from which the table offers no way to
      // state 0 nor to an undefined entry within its budget can neither
      // output nor push: it only uses up its budget, on the ring or on the
      // long tape, and leaves nothing that the next restore does not
      // overwrite. Unless it is the last run of the search, whose registers
      // stay, it need not be made.
      if (!waysOutKnown) {
        table.findWaysOut(i, stateLimit, phase.waysOut);
        waysOutKnown = true;
      }
      if (!phase.waysOut.open(x.nextState(), f.budget) && !lastRunOfSearch(table, stack, depth)) continue;
    }
    // Restore the run saved in the frame: the symbol and state that met the
    // entry, with the head's word as word 0.
    ring = f.ring;
    position = f.position;
    spans = f.spans;
    budget = f.budget;
    next = expected.at(f.produced);
    bit = i & 1;
    state = i - bit;
    phase.held = true;
    goto carryOut;
  }

done:
  phase.run = RingRegisters{ring, position, spans, state, budget, expected.positionOf(next), bit};
  phase.entry = x;
  phase.topState = topState;
  phase.waysOutKnown = waysOutKnown;
  frames.setDepth(depth);
  return end;
}

}  // namespace tmguess
