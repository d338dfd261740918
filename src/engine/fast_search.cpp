// The search loop with the run in registers.
//
// It follows the single operations step for step (ring_step.cpp,
// enumeration.cpp, long_tape.cpp, prognosis.cpp); what differs is only where
// the values live while it runs:
// - the run registers are locals, written back to the Engine at every return;
// - on the ring the tape is a turned 32-bit word (ring_word.h), the head's
//   absolute position kept beside it to rebuild Tape words 0 and 1, and the
//   span counters are one index into a table of moves (ring_spans.h);
// - the table, the frames and the given digits are read through copies made
//   for the purpose (packed_table.h, fast_frames.h, expected_digits.h).
// The long tape stays in the Engine's Tape, as the single operations keep it.
#include "engine/fast_search.h"

#include <bit>

#include "engine/expected_digits.h"
#include "engine/fast_frames.h"
#include "engine/packed_table.h"
#include "engine/ring_spans.h"
#include "engine/ring_word.h"
#include "engine/steps.h"

namespace tmguess {

namespace {

constexpr uint16_t spanCeiling = 1280;  // no span of a game's run goes beyond the long tape
constexpr uint32_t longSpanLimit = 1279;
// Restored runs with less budget than this are made rather than judged: the
// judgement costs more than the few steps it could save.

bool singleBit(uint16_t mask) { return std::has_single_bit(mask); }

uint32_t grown(uint32_t budget, uint32_t produced) {
  return grownBudget(static_cast<uint16_t>(budget), static_cast<uint16_t>(produced));
}

}  // namespace

bool fastSearchFits(const Engine& e, SearchStart start) {
  constexpr int highestState = tableSize - 2;  // so that a state plus a symbol indexes the table
  if (e.stateLimit > highestState || e.topState > highestState || e.currentState > highestState) return false;
  for (int i = 0; i < tableSize; ++i) {
    if (e.action[i] > undefinedAction) return false;
    // Entries are defined only for the states of the level (the way-out
    // analysis of the table relies on it), and lead to states of the table.
    if (e.action[i] != undefinedAction &&
        (i >= e.stateLimit + 2 || e.nextState[i] > highestState || e.nextState[i] % 2 != 0))
      return false;
  }
  if (!singleBit(e.headMask) || e.headWord >= tapeWords) return false;
  if (e.spanR > spanCeiling || e.spanL > spanCeiling) return false;
  // A ring step needs the head on the ring, in the ring phase, with counters a ring run can have.
  if (start == SearchStart::ringStep &&
      (e.headWord > 1 || e.longTapeMode != 0 || !ringspans::onRing(e.spanR, e.spanL)))
    return false;
  if (e.givenLength > rowLength || e.producedCount > rowLength) return false;
  if (e.choiceTop % frameWords != 0 || e.choiceTop > choiceStackWords) return false;
  for (int top = 0; top < e.choiceTop; top += frameWords) {
    const uint16_t* f = e.ChoiceStack + top;
    uint16_t frameTop = f[frameTopState];
    uint16_t i = f[frameEntryIndex];
    if (frameTop > highestState || frameTop % 2 != 0 || i >= tableSize) return false;
    if (!singleBit(f[frameHeadMask]) || !ringspans::onRing(f[frameSpanR], f[frameSpanL])) return false;
    if (f[frameProducedCount] > rowLength) return false;
    // The frame's entry is defined, at one of the frame's own alternatives.
    if (e.action[i] == undefinedAction) return false;
    if (2u * e.nextState[i] + e.action[i] > Alternatives(frameTop, e.stateLimit).last) return false;
  }
  return true;
}

ThinkResult fastSearch(Engine& e, KeySource& keys, SearchStart start) {
  const uint32_t stateLimit = e.stateLimit;
  PackedTable table(e);
  ExpectedDigits expected(e);
  FastFrames frames(e, stateLimit);
  uint16_t* const tape = e.Tape;

  // The run. On the ring (ringHeld) its tape, head and spans are `ring`,
  // `position` and `spans`. Otherwise they are the Engine's Tape with the
  // head at headWord/headMask and the counters spanR/spanL: on the long tape,
  // and for a run the search has not stepped yet or has just left the long
  // tape.
  uint32_t state = e.currentState;
  uint32_t bit = e.readBit;
  uint32_t budget = e.stepBudget;
  uint32_t produced = e.producedCount;
  uint32_t ring = 0;
  uint32_t position = 0;
  uint32_t spans = 0;
  uint32_t headWord = e.headWord;
  uint32_t headMask = e.headMask;
  uint32_t spanR = e.spanR;
  uint32_t spanL = e.spanL;
  bool ringHeld = false;

  // The search.
  uint32_t choiceTop = e.choiceTop;
  uint32_t topState = e.topState;
  uint16_t pollCounter = e.pollCounter;

  // Which states have a way out of the table (see the restore below), for
  // the table as it stands apart from the top frame's entry. The top
  // frame's entry leads back to the state it belongs to, so it opens no
  // shorter way out for a run that starts after it.
  WaysOut waysOut;
  bool waysOutKnown = false;
  // Whether every frame is at its last alternative, so that the run now
  // starting is the last one of the search.
  auto lastRunOfSearch = [&] {
    for (uint32_t top = choiceTop; top > 0; top -= frameWords) {
      const FastFrame& f = frames.at(top);
      if (table.alternative(f.entry) < f.range.last) return false;
    }
    return true;
  };

  ThinkResult result = ThinkResult::exhausted;
  uint32_t i = 0;
  uint32_t read = 0;
  PackedEntry x{};

  switch (start) {
    case SearchStart::ringStep:
      position = headWord * 16 + static_cast<uint32_t>(std::countr_zero(headMask));
      ring = ring::turned(ring::joined(tape[0], tape[1]), position);
      spans = ringspans::indexOf(spanR, spanL);
      ringHeld = true;
      goto ringStep;
    case SearchStart::longStep:
      goto longStep;
    case SearchStart::backtrack:
      goto backtrack;
  }

  // ---- The ring phase ----
ringStep:
  // Read and look up. Nothing changes before the budget is known to allow
  // the step: an exhausted budget leaves the registers as they are.
  read = ring & 1;
  i = state + read;
  x = table[i];
  if (budget == 0) [[unlikely]]
    goto backtrack;
  --budget;
  bit = read;
  if (x.delta == 0) [[unlikely]]
    goto pushChoice;

ringCarryOut:
  // Carry out entry i, then step on until the run needs more than an
  // ordinary step.
  for (;;) {
    // The cell the move brings under the head is not the one written, so
    // the next read need not wait for the write.
    read = (ring >> x.peek) & 1;
    ring = ring::moved(ring ^ x.flip, x.delta);
    position += static_cast<uint32_t>(x.delta);
    spans = ringspans::table[x.spanRow + spans];
    if (spans == ringspans::limitReached) [[unlikely]]
      goto enterLongTape;
    state = x.nextState;
    if (state == 0) [[unlikely]] {
      // An output event: a match counts and grows the budget.
      if (!expected.matches(produced, bit)) goto ringOutput;
      ++produced;
      budget = grown(budget, produced);
    }
    i = state + read;
    x = table[i];
    if (budget == 0) [[unlikely]]
      goto backtrack;
    --budget;
    bit = read;
    if (x.delta == 0) [[unlikely]]
      goto pushChoice;
  }

pushChoice:
  // A choice point: save the run before anything is written and try the
  // entry's first alternative.
  frames.push(e, choiceTop, i, topState, stateLimit, RingRun{ring, position, spans, budget, produced});
  choiceTop += frameWords;
  waysOutKnown = false;
  table.define(i);
  x = table[i];
  goto ringCarryOut;

ringOutput:
  if (expected.isPrognosis(produced)) {
    result = ThinkResult::prognosis;
    goto handOver;
  }
  {
    // A ring mismatch: the 1st, 2049th, 4097th, ... since start-up polls the keys.
    uint16_t noted = pollCounter++;
    if ((noted & 2047) == 0 && keys.readKey(1) && keys.readKey(0) == ctrlCKey) {
      expected.cutTo(produced);
      result = ThinkResult::interrupted;
      goto handOver;
    }
  }
  goto backtrack;

enterLongTape:
  // The span limit of the ring: the counters stand at 32 and 0, and the run
  // is laid out on the long tape by the Engine's own operation, from the
  // ring in absolute form.
  {
    bool movedRight = x.delta > 0;
    spanR = movedRight ? 32 : 0;
    spanL = movedRight ? 0 : 32;
    uint32_t absolute = ring::absolute(ring, position);
    tape[0] = static_cast<uint16_t>(absolute);
    tape[1] = static_cast<uint16_t>(absolute >> 16);
    e.headWord = static_cast<uint16_t>((position >> 4) & 1);
    e.headMask = static_cast<uint16_t>(1u << (position & 15));
    tmguess::enterLongTape(e, movedRight);
    headWord = e.headWord;
    headMask = e.headMask;
    ringHeld = false;
  }
  state = x.nextState;
  if (state != 0) goto longStep;
  goto longOutput;

  // ---- The long-tape phase ----
longStep:
  if (budget == 0) [[unlikely]]
    goto leaveLongTape;
  --budget;
  bit = (tape[headWord] & headMask) != 0;
  i = state + bit;
  x = table[i];
  if (x.delta == 0) [[unlikely]]
    goto leaveLongTape;
  if (x.write)
    tape[headWord] = static_cast<uint16_t>(tape[headWord] | headMask);
  else
    tape[headWord] = static_cast<uint16_t>(tape[headWord] & ~headMask);
  if (x.delta > 0) {
    uint32_t spanLBefore = spanL;
    if (headMask == 0x8000) {
      headMask = 1;
      headWord = headWord == 0 ? tapeWords - 1 : headWord - 1;
    } else {
      headMask <<= 1;
    }
    spanR += x.write | (spanR != 0);
    spanL -= spanL != 0;
    if (spanR > longSpanLimit && spanLBefore == 0) [[unlikely]]
      goto leaveLongTape;
  } else {
    uint32_t spanRBefore = spanR;
    if (headMask == 1) {
      headMask = 0x8000;
      headWord = headWord == tapeWords - 1 ? 0 : headWord + 1;
    } else {
      headMask >>= 1;
    }
    spanR -= spanR != 0;
    spanL += x.write | (spanL != 0);
    if (spanL > longSpanLimit && spanRBefore == 0) [[unlikely]]
      goto leaveLongTape;
  }
  state = x.nextState;
  if (state != 0) [[likely]]
    goto longStep;

longOutput:
  if (expected.matches(produced, bit)) {
    ++produced;
    budget = grown(budget, produced);
    goto longStep;
  }
  if (expected.isPrognosis(produced)) {
    result = ThinkResult::prognosis;
    goto handOver;
  }
  // A long-tape mismatch fails the run without a poll.

leaveLongTape:
  tmguess::leaveLongTape(e);

backtrack:
  // The newest choice point with an alternative left gets it, and its run
  // is restored; exhausted ones on the way are withdrawn.
  for (;;) {
    if (choiceTop == 0) {
      result = ThinkResult::exhausted;
      goto handOver;
    }
    const FastFrame& f = frames.at(choiceTop);
    i = f.entry;
    if (!table.advance(i, f.range, f.frameTop, topState)) {
      choiceTop -= frameWords;
      waysOutKnown = false;
      continue;
    }
    x = table[i];
    if (x.nextState != 0) {
      // A run that starts in a state from which the table offers no way to
      // state 0 nor to an undefined entry within its budget can neither
      // output nor push: it only uses up its budget, on the ring or on the
      // long tape, and leaves nothing that the next restore does not
      // overwrite. Unless it is the last run of the search, whose registers
      // stay, it need not be made.
      if (!waysOutKnown) {
        table.findWaysOut(i, stateLimit, waysOut);
        waysOutKnown = true;
      }
      if (!waysOut.open(x.nextState, f.run.budget) && !lastRunOfSearch()) continue;
    }
    // Restore the run saved in the frame: the symbol and state that met the
    // entry, with the head's word as word 0.
    ring = f.run.ring;
    position = f.run.position;
    spans = f.run.spans;
    budget = f.run.budget;
    produced = f.run.produced;
    ringHeld = true;
    bit = i & 1;
    state = i - bit;
    goto ringCarryOut;
  }

handOver:
  if (ringHeld) {
    uint32_t absolute = ring::absolute(ring, position);
    tape[0] = static_cast<uint16_t>(absolute);
    tape[1] = static_cast<uint16_t>(absolute >> 16);
    headWord = (position >> 4) & 1;
    headMask = 1u << (position & 15);
    spanR = ringspans::spanROf(spans);
    spanL = ringspans::spanLOf(spans);
  }
  table.writeBack(e);
  e.headWord = static_cast<uint16_t>(headWord);
  e.headMask = static_cast<uint16_t>(headMask);
  e.currentState = static_cast<uint16_t>(state);
  e.readBit = static_cast<uint16_t>(bit);
  e.stepBudget = static_cast<uint16_t>(budget);
  e.spanR = static_cast<uint16_t>(spanR);
  e.spanL = static_cast<uint16_t>(spanL);
  e.producedCount = static_cast<uint16_t>(produced);
  e.givenLength = static_cast<uint16_t>(expected.givenLength());
  e.choiceTop = static_cast<uint16_t>(choiceTop);
  e.topState = static_cast<uint16_t>(topState);
  e.pollCounter = pollCounter;
  return result;
}

}  // namespace tmguess
