// The search with the run in registers.
//
// It follows the single operations step for step (ring_step.cpp,
// enumeration.cpp, long_tape.cpp, prognosis.cpp), and mostly differs only
// in where the values live while it runs:
// - the run registers are locals, written back to the Engine at every return;
// - on the ring the tape is one 64-bit word turned to the head, which holds
//   the span counters too (ring_word.h), the head's absolute position kept
//   beside it to rebuild Tape words 0 and 1;
// - on the long tape the steps work on a 64-cell window of the Tape held in
//   a register (long_run.cpp);
// - the table, the frames and the given digits are read through copies made
//   for the purpose (packed_table.h, fast_frames.h, expected_digits.h).
// One thing it does not do at all: a restored run that can neither output
// nor meet an undefined entry within its budget is not made, since it could
// only use the budget up (ring_search.cpp).
//
// The ring phase (ring_search.cpp) and the long-tape steps (long_run.cpp)
// are functions of their own; this one hands the run between them and does
// what is rare: the Ctrl-C poll, entering and leaving the long tape, and
// the hand-over to the Engine.
#include "engine/fast_search.h"

#include <bit>

#include "engine/expected_digits.h"
#include "engine/fast_frames.h"
#include "engine/long_run.h"
#include "engine/packed_table.h"
#include "engine/ring_search.h"
#include "engine/ring_word.h"
#include "engine/steps.h"

namespace tmguess {

namespace {

constexpr uint16_t spanCeiling = 1280;  // no span of a game's run goes beyond the long tape

bool singleBit(uint16_t mask) { return std::has_single_bit(mask); }

// Whether a ring, from the head's word with the head on bit `bitInWord`,
// fits its span counters (ring_word.h).
bool ringFits(uint16_t headWord, uint16_t otherWord, uint32_t bitInWord, uint32_t spanR, uint32_t spanL) {
  uint64_t word;
  return ring::unfolded(ring::turned(ring::joined(headWord, otherWord), bitInWord), spanR, spanL, word);
}

}  // namespace

bool fastSearchFits(const Engine& e, SearchStart start) {
  constexpr int highestState = tableSize - 2;  // so that a state plus a symbol indexes the table
  // The states of a level, and none beyond: entries are defined only for
  // them, also by the search itself (the way-out analysis relies on it).
  const int stateLimit = e.stateLimit;
  if (stateLimit < 2 || stateLimit > highestState || stateLimit % 2 != 0) return false;
  if (e.topState > stateLimit || e.currentState > highestState) return false;
  for (int i = 0; i < tableSize; ++i) {
    if (e.action[i] > undefinedAction) return false;
    if (e.action[i] != undefinedAction &&
        (i >= stateLimit + 2 || e.nextState[i] > stateLimit || e.nextState[i] % 2 != 0))
      return false;
  }
  if (!singleBit(e.headMask) || e.headWord >= tapeWords) return false;
  if (e.spanR > spanCeiling || e.spanL > spanCeiling) return false;
  // A ring step needs the head on the ring, in the ring phase, with counters
  // that say where the ring's 1s lie, as a game's always do.
  if (start == SearchStart::ringStep &&
      (e.headWord > 1 || e.longTapeMode != 0 ||
       !ringFits(e.Tape[e.headWord], e.Tape[1 - e.headWord], static_cast<uint32_t>(std::countr_zero(e.headMask)),
                 e.spanR, e.spanL)))
    return false;
  if (e.givenLength > rowLength || e.producedCount > rowLength) return false;
  if (e.choiceTop % frameWords != 0 || e.choiceTop > choiceStackWords) return false;
  for (int top = 0; top < e.choiceTop; top += frameWords) {
    const uint16_t* f = e.ChoiceStack + top;
    uint16_t frameTop = f[frameTopState];
    uint16_t i = f[frameEntryIndex];
    if (frameTop > stateLimit || frameTop % 2 != 0 || i >= stateLimit + 2) return false;
    if (!singleBit(f[frameHeadMask]) ||
        !ringFits(f[frameHeadTapeWord], f[frameOtherTapeWord], static_cast<uint32_t>(std::countr_zero(f[frameHeadMask])),
                  f[frameSpanR], f[frameSpanL]))
      return false;
    if (f[frameProducedCount] > rowLength) return false;
    // The frame's entry is defined, at one of the frame's own alternatives.
    if (e.action[i] == undefinedAction) return false;
    if (2u * e.nextState[i] + e.action[i] > Alternatives(frameTop, stateLimit).last) return false;
  }
  return true;
}

ThinkResult fastSearch(Engine& e, KeySource& keys, SearchStart start, StillThinking& pacer) {
  PackedTable table(e);
  ExpectedDigits expected(e);
  FastFrames frames(e, e.stateLimit);
  uint16_t* const tape = e.Tape;

  // The run: in ring form in `ring.run` while ring.held, otherwise in
  // `longRun` with the Engine's Tape (on the long tape, and for a run the
  // search has not stepped yet or has just left the long tape).
  RingPhase ring;
  ring.topState = e.topState;
  ring.pollCounter = e.pollCounter;
  LongRegisters longRun{e.headWord, e.headMask, e.spanR, e.spanL, e.currentState, e.stepBudget, e.producedCount,
                        e.readBit};
  RingStart ringStart = RingStart::backtrack;
  bool outputFirst = false;
  ThinkResult result = ThinkResult::exhausted;

  switch (start) {
    case SearchStart::ringStep: {
      uint32_t position = longRun.headWord * 16 + static_cast<uint32_t>(std::countr_zero(longRun.headMask));
      uint64_t word = 0;
      ring::unfolded(ring::turned(ring::joined(tape[0], tape[1]), position), longRun.spanR, longRun.spanL, word);
      ring.run = RingRegisters{word, position, longRun.state, longRun.budget, longRun.produced, longRun.bit};
      ring.held = true;
      ringStart = RingStart::step;
      break;
    }
    case SearchStart::longStep:
      goto longTape;
    case SearchStart::backtrack:
      break;
  }

ringPhase:
  for (;;) {
    switch (searchOnRing(ring, ringStart, table, frames, expected, e)) {
      case RingEnd::pollDue:
        if (keys.readKey(1) && keys.readKey(0) == ctrlCKey) {
          expected.cutTo(ring.run.produced);
          result = ThinkResult::interrupted;
          goto handOver;
        }
        ringStart = RingStart::backtrack;
        continue;
      case RingEnd::prognosis:
        result = ThinkResult::prognosis;
        goto handOver;
      case RingEnd::exhausted:
        result = ThinkResult::exhausted;
        goto handOver;
      case RingEnd::checkpoint:
        pacer.checkpoint();
        ringStart = RingStart::backtrack;
        continue;
      case RingEnd::spanLimit:
        break;
    }
    // The span limit of the ring: the counters stand at 32 and 0, and the
    // run is laid out on the long tape by the Engine's own operation, from
    // the ring in absolute form. The step ends on the long tape.
    const RingRegisters& r = ring.run;
    bool movedRight = ring.entry.delta() > 0;
    uint32_t absolute = ring::absolute(r.ring, r.position);
    tape[0] = static_cast<uint16_t>(absolute);
    tape[1] = static_cast<uint16_t>(absolute >> 16);
    e.headWord = static_cast<uint16_t>((r.position >> 4) & 1);
    e.headMask = static_cast<uint16_t>(1u << (r.position & 15));
    tmguess::enterLongTape(e, movedRight);
    longRun = LongRegisters{e.headWord, e.headMask, movedRight ? 32u : 0u, movedRight ? 0u : 32u,
                            ring.entry.nextState(), r.budget, r.produced, r.bit};
    ring.held = false;
    outputFirst = longRun.state == 0;
    break;
  }

longTape: {
  // A run that fails on the long tape leaves nothing behind: no poll, no
  // frame, a tape that leaving clears. So a run that cannot output the
  // digits still to be matched need not be made, unless it is the last run
  // of the search, whose registers stay.
  const bool mayPass = !FastFrames::allAtLast(frames.data(), frames.depth());
  const uint32_t digits = table.outputDigitsFrom(longRun.state) | (outputFirst ? 1u << longRun.bit : 0);
  const bool hopeless = mayPass && (expected.digitsNeededFrom(longRun.produced) & ~digits) != 0;
  if (!hopeless && stepOnLongTape(longRun, outputFirst, mayPass, tape, table, expected) == LongEnd::prognosis) {
    result = ThinkResult::prognosis;
    goto handOver;
  }
}
  outputFirst = false;
  tmguess::leaveLongTape(e);
  ringStart = RingStart::backtrack;
  goto ringPhase;

handOver:
  if (ring.held) {
    const RingRegisters& r = ring.run;
    uint32_t absolute = ring::absolute(r.ring, r.position);
    tape[0] = static_cast<uint16_t>(absolute);
    tape[1] = static_cast<uint16_t>(absolute >> 16);
    longRun = LongRegisters{(r.position >> 4) & 1, 1u << (r.position & 15), ring::spanROf(r.ring),
                            ring::spanLOf(r.ring), r.state, r.budget, r.produced, r.bit};
  }
  table.writeBack(e);
  e.headWord = static_cast<uint16_t>(longRun.headWord);
  e.headMask = static_cast<uint16_t>(longRun.headMask);
  e.currentState = static_cast<uint16_t>(longRun.state);
  e.readBit = static_cast<uint16_t>(longRun.bit);
  e.stepBudget = static_cast<uint16_t>(longRun.budget);
  e.spanR = static_cast<uint16_t>(longRun.spanR);
  e.spanL = static_cast<uint16_t>(longRun.spanL);
  e.producedCount = static_cast<uint16_t>(longRun.produced);
  e.givenLength = static_cast<uint16_t>(expected.givenLength());
  e.choiceTop = static_cast<uint16_t>(frames.choiceTop());
  e.topState = static_cast<uint16_t>(ring.topState);
  e.pollCounter = ring.pollCounter;
  return result;
}

}  // namespace tmguess
