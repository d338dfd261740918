// The fast search as a run that stops at checkpoints (search_run.h).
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
// what is rare: the Ctrl-C poll, entering and leaving the long tape,
// checkpoints, and the hand-over to the Engine.
#include "search/search_run.h"

#include <bit>

#include "packed/ring_word.h"
#include "engine/steps.h"
#include "search/near_ring.h"
#include "search/search_counts.h"

namespace tmguess {

namespace {

// A deferred run's own pollCounter starts here, so that its n-th poll due
// comes after exactly pollEvery n mismatches.
constexpr uint16_t deferredStart = 1;

}  // namespace

SearchRun::SearchRun(Engine& e, const ExpectedDigits& expected, SearchStart start, PartEnd end, bool deferred,
                     uint32_t checkpointEvery)
    : e_(e),
      table_(e),
      expected_(expected),
      givenLength_(expected.givenLength()),
      frames_(e, e.stateLimit),
      longRun_{e.headWord, e.headMask, e.spanR, e.spanL, e.currentState, e.stepBudget, e.producedCount, e.readBit},
      ringStart_(RingStart::backtrack),
      onLongTape_(false),
      deferred_(deferred) {
  ring_.topState = e.topState;
  ring_.pollCounter = deferred ? deferredStart : e.pollCounter;
  ring_.checkpointEvery = ring_.countdown = checkpointEvery;
  ring_.floorDepth = end.floorDepth;
  if (end.floorDepth > 0) frames_.data()[end.floorDepth - 1].last = static_cast<uint8_t>(end.floorLast);
  firstAlternatives_ = rejected();
  switch (start) {
    case SearchStart::ringStep: {
      uint32_t position = longRun_.headWord * 16 + static_cast<uint32_t>(std::countr_zero(longRun_.headMask));
      uint64_t word = 0;
      ring::unfolded(ring::turned(ring::joined(e.Tape[0], e.Tape[1]), position), longRun_.spanR, longRun_.spanL, word);
      ring_.run = RingRegisters{word, position, longRun_.state, longRun_.budget, longRun_.produced, longRun_.bit};
      ring_.held = true;
      ringStart_ = RingStart::step;
      break;
    }
    case SearchStart::longStep:
      onLongTape_ = true;
      break;
    case SearchStart::backtrack:
      break;
  }
}

uint64_t SearchRun::mismatches() const {
  const uint32_t sinceLastPoll = static_cast<uint16_t>(ring_.pollCounter - deferredStart) & (pollEvery - 1);
  return uint64_t{pollEvery} * pollBlocks_ + sinceLastPoll;
}

uint64_t SearchRun::rejected() const {
  // A frame withdrawn adds its alternatives to the ring phase's count, so
  // the sum does not fall when the depth does.
  uint64_t sum = ring_.withdrawnRuns - firstAlternatives_;
  const FastFrame* const stack = frames_.data();
  for (uint32_t n = 0; n < frames_.depth(); ++n) sum += stack[n].alternative;
  return sum;
}

void SearchRun::goLive(uint16_t pollCounter) {
  deferred_ = false;
  ring_.pollCounter = pollCounter;
}

RunEnd SearchRun::go(KeySource* keys) {
  uint16_t* const tape = e_.Tape;
  if (onLongTape_) goto longTape;

ringPhase:
  for (;;) {
    switch (searchOnRing(ring_, ringStart_, table_, frames_, expected_, e_)) {
      case RingEnd::pollDue:
        ringStart_ = RingStart::backtrack;
        if (deferred_) {
          ++pollBlocks_;
          continue;
        }
        if (keys->keyWaiting() && keys->waitKey() == keys::ctrlC) {
          // The given beginning is cut to what the run has matched; the
          // run goes no further in this think.
          givenLength_ = ring_.run.produced;
          return handOver(RunEnd::interrupted);
        }
        continue;
      case RingEnd::prognosis:
        return handOver(RunEnd::prognosis);
      case RingEnd::exhausted:
        return handOver(RunEnd::exhausted);
      case RingEnd::checkpoint:
        ringStart_ = RingStart::backtrack;
        return RunEnd::checkpoint;
      case RingEnd::rangeDone:
        ringStart_ = RingStart::backtrack;
        return RunEnd::rangeDone;
      case RingEnd::spanLimit:
        break;
    }
    // The span limit of the ring: the counters stand at 32 and 0, and the
    // run is laid out on the long tape by the Engine's own operation, from
    // the ring in absolute form. The step ends on the long tape.
    const RingRegisters& r = ring_.run;
    bool movedRight = ring_.entry.delta() > 0;
    uint32_t absolute = ring::absolute(r.ring, r.position);
    tape[0] = static_cast<uint16_t>(absolute);
    tape[1] = static_cast<uint16_t>(absolute >> 16);
    e_.headWord = static_cast<uint16_t>((r.position >> 4) & 1);
    e_.headMask = static_cast<uint16_t>(1u << (r.position & 15));
    tmguess::enterLongTape(e_, movedRight);
    longRun_ = LongRegisters{
        e_.headWord, e_.headMask, movedRight ? 32u : 0u, movedRight ? 0u : 32u, ring_.entry.nextState(), r.budget,
        r.produced,  r.bit};
    ring_.held = false;
    outputFirst_ = longRun_.state == 0;
    break;
  }

// A label before a block: formatted by hand.
// clang-format off
longTape: {
  // clang-format on
  // A run that fails on the long tape leaves nothing behind: no poll, no
  // frame, a tape that leaving clears. So a run that cannot output the
  // digits still to be matched need not be made, unless it is the last run
  // of the search, whose registers stay.
  onLongTape_ = false;
  const bool mayPass = !FastFrames::allAtLast(frames_.data(), frames_.depth());
  const bool hopeless = mayPass && cannotMatch(table_, expected_, longRun_.state, outputFirst_ ? 1u << longRun_.bit : 0,
                                               longRun_.produced);
  if (hopeless) {
    TMGUESS_SEARCH_COUNT(counts::ended(counts::cannotMatch, counts::notKnown, frames_.depth()));
    outputFirst_ = false;
    tmguess::leaveLongTape(e_);
    ringStart_ = RingStart::backtrack;
    goto ringPhase;
  }
  if (stepOnLongTape(longRun_, outputFirst_, mayPass, tape, table_, expected_) == LongEnd::prognosis) {
    TMGUESS_SEARCH_COUNT(counts::ended(counts::prognosis, frames_.depth()));
    return handOver(RunEnd::prognosis);
  }
  TMGUESS_SEARCH_COUNT(counts::ended(counts::foundEnd, frames_.depth()));
}
  // A run on the long tape takes long, as time between checkpoints goes:
  // one follows each.
  outputFirst_ = false;
  tmguess::leaveLongTape(e_);
  ringStart_ = RingStart::backtrack;
  return RunEnd::checkpoint;
}

RunEnd SearchRun::handOver(RunEnd end) {
  if (ring_.held) {
    const RingRegisters& r = ring_.run;
    uint32_t absolute = ring::absolute(r.ring, r.position);
    e_.Tape[0] = static_cast<uint16_t>(absolute);
    e_.Tape[1] = static_cast<uint16_t>(absolute >> 16);
    longRun_ = LongRegisters{(r.position >> 4) & 1,
                             1u << (r.position & 15),
                             ring::spanROf(r.ring),
                             ring::spanLOf(r.ring),
                             r.state,
                             r.budget,
                             r.produced,
                             r.bit};
  }
  table_.writeBack(e_);
  e_.headWord = static_cast<uint16_t>(longRun_.headWord);
  e_.headMask = static_cast<uint16_t>(longRun_.headMask);
  e_.currentState = static_cast<uint16_t>(longRun_.state);
  e_.readBit = static_cast<uint16_t>(longRun_.bit);
  e_.stepBudget = static_cast<uint16_t>(longRun_.budget);
  e_.spanR = static_cast<uint16_t>(longRun_.spanR);
  e_.spanL = static_cast<uint16_t>(longRun_.spanL);
  e_.producedCount = static_cast<uint16_t>(longRun_.produced);
  e_.givenLength = static_cast<uint16_t>(givenLength_);
  e_.choiceTop = static_cast<uint16_t>(frames_.choiceTop());
  e_.topState = static_cast<uint16_t>(ring_.topState);
  e_.pollCounter = ring_.pollCounter;
  return end;
}

uint32_t SearchRun::splitFrame(uint32_t mostRuns, uint32_t& first) const {
  const FastFrame* const stack = frames_.data();
  const uint32_t depth = frames_.depth();
  // The lowest frame whose alternatives after the current one include an
  // even one (an alternative and its twin, ring_search.cpp, stay together),
  // and, on the top frame, whose run has just failed, one besides it; of
  // those, the lowest whose alternatives take few enough runs: a lower one
  // would leave this run with much to do before the new part, which may
  // then be searched in vain.
  uint32_t n = ring_.floorDepth == 0 ? 0 : ring_.floorDepth - 1;
  for (; n < depth; ++n) {
    const FastFrame& f = stack[n];
    first = (f.alternative + (n + 1 < depth ? 2u : 3u)) & ~1u;
    if (first <= f.last && ring_.alternativeRuns[n] <= mostRuns) break;
  }
  return n;
}

bool SearchRun::split(Engine& part, PartEnd& partEnd, uint32_t mostRuns) {
  FastFrame* const stack = frames_.data();
  uint32_t first = 0;  // the new part's first alternative of frame n
  const uint32_t n = splitFrame(mostRuns, first);
  if (n == frames_.depth()) return false;
  FastFrame& f = stack[n];

  // The new part: the frames up to n, frame n at the alternative before its
  // first, so that its search begins by backtracking to it; every entry of
  // a frame above undefined; no run.
  part = e_;
  for (uint32_t i = 0; i < tableSize; ++i)
    if (i != 0) part.action[i] = undefinedAction;
  for (uint32_t m = 0; m <= n; ++m) {
    const uint32_t k = m == n ? first - 1 : stack[m].alternative;
    part.action[stack[m].entry] = static_cast<uint16_t>(k & 3);
    part.nextState[stack[m].entry] = static_cast<uint16_t>((k >> 2) * 2);
  }
  part.choiceTop = static_cast<uint16_t>((n + 1) * frameWords);
  part.topState = static_cast<uint16_t>(f.frameTop + (first - 1 >= f.freshFirst ? 2 : 0));
  for (uint16_t& word : part.Tape) word = 0;
  part.headWord = 0;
  part.headMask = 1;
  part.spanR = part.spanL = 0;
  part.longTapeMode = 0;
  partEnd = PartEnd{ring_.floorDepth, ring_.floorDepth == 0 ? 0u : stack[ring_.floorDepth - 1].last};

  // This run's part now ends with frame n's alternative before `first`. A
  // batch of frame n's alternatives may reach beyond it: those are the new
  // part's.
  ring_.floorDepth = n + 1;
  f.last = static_cast<uint8_t>(first - 1);
  if (f.batchEnd > first) {
    const uint32_t keep = first - f.batchFirst;
    const uint64_t mask = keep >= 64 ? ~uint64_t{0} : (uint64_t{1} << keep) - 1;
    f.budgetEnds &= mask;
    f.mismatchEnds &= mask;
    f.batchEnd = static_cast<uint8_t>(first);
  }
  return true;
}

int64_t makePolls(KeySource& keys, uint16_t pollCounter, uint64_t count) {
  int64_t made = 0;
  for (uint64_t j = static_cast<uint16_t>(0u - pollCounter) & (pollEvery - 1); j < count; j += pollEvery, ++made)
    if (keys.keyWaiting() && keys.waitKey() == keys::ctrlC) return made;
  return -1;
}

}  // namespace tmguess
