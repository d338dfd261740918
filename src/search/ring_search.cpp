// The ring phase of the search. Each step is the ring step of
// ring_step.cpp, each choice point and backtrack those of enumeration.cpp,
// each output event that of prognosis.cpp, on the registers of
// ring_search.h; the comments say where the form differs.
#include "search/ring_search.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "simd/ring_batch.h"
#include "search/near_ring.h"
#include "search/ring_cycles.h"
#include "search/search_counts.h"
#include "packed/ring_word.h"

namespace tmguess {

namespace {

// Takes a step's unit from the budget, or, with none left, says so and
// leaves it at 0: one subtraction that borrows does both.
bool budgetUsedUp(uint32_t& budget) {
  if (__builtin_sub_overflow(budget, 1u, &budget)) {
    budget = 0;
    return true;
  }
  return false;
}

// Counts a ring mismatch; the 1st, 2049th, 4097th, ... since start-up polls the keys.
bool mismatchPolls(uint16_t& pollCounter) { return (pollCounter++ & (pollEvery - 1)) == 0; }

// The ring mismatches that can still be counted before one calls for a
// poll: 0 when the next one does.
uint32_t quietMismatches(uint16_t pollCounter) { return (0u - pollCounter) & (pollEvery - 1); }

// An output that is not a match, at the record `next`: whether it ends the
// ring phase, as the prognosis or as a mismatch that calls for a poll (then
// `end` says which). Otherwise the mismatch is counted and the run fails.
bool unmatchedEnds(const ExpectedDigits& expected, const ExpectedDigit* next, uint16_t& pollCounter, RingEnd& end) {
  if (expected.isPrognosis(expected.positionOf(next))) {
    end = RingEnd::prognosis;
    return true;
  }
  if (mismatchPolls(pollCounter)) {
    end = RingEnd::pollDue;
    return true;
  }
  return false;
}

// The bit of a ring word (ring_word.h) that holds the cell at absolute
// position `cell`, seen from the head at `position`; both positions are
// counted in moves, so their difference is the cell's distance from the head.
uint64_t cellBit(uint32_t cell, uint32_t position) { return uint64_t{1} << ((cell - position) & 63); }

// Where a twin's head stands when its paired run's head stands at
// `position`, the two having parted at `twinCell` (pairedCarryOut): the twin
// starts from the frame, with the head's word as word 0, while the paired
// run may have started before the push, with the head in word 1.
uint32_t twinPosition(uint32_t position, uint32_t twinCell) { return position - twinCell + (twinCell & 15); }

// The twin's run, ended as its paired run did: its alternative is made
// frame f's, and the run's tape and head become the twin's.
struct TwinEnd {
  uint64_t ring;
  uint32_t position;
};
TwinEnd endTwin(PackedTable& table, FastFrame& f, uint64_t ring, uint32_t position, uint32_t twinCell) {
  table.choose(f.entry, ++f.alternative);
  return TwinEnd{ring ^ cellBit(twinCell, position), twinPosition(position, twinCell)};
}

// The bits set in a word. (std::popcount is a library call where the
// instruction for it is not taken for granted.)
uint32_t bitsSet(uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555;
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<uint32_t>((bits * 0x0101010101010101) >> 56);
}

// Fewer runs than this are made one by one rather than batched.
constexpr uint32_t batchLeast = 3;
// Whether batches pay is kept as a credit: a run a batch settles is worth
// about as much time as settledWorth steps of eight lanes, and one more for
// every stepsWorth steps it made (the time of a run made by itself grows
// with its steps); each step of the batch is paid for. While the credit is
// below 0 no batch is run, and each one left out adds batchProbe, so that a
// later one tries again.
constexpr uint32_t settledWorth = 8;
constexpr uint32_t stepsWorth = 3;
constexpr int32_t creditLimit = 256;
constexpr int32_t batchProbe = 16;

// Bit 4n to 4n + 3 set for each bit n of the first 16 of `states`: the
// alternatives that lead to those states (packed_table.h).
uint64_t alternativesOf(uint32_t states) {
  uint64_t x = states & 0xFFFF;
  x = (x | x << 24) & 0x000000FF000000FF;
  x = (x | x << 12) & 0x000F000F000F000F;
  x = (x | x << 6) & 0x0303030303030303;
  x = (x | x << 3) & 0x1111111111111111;
  return x * 0xF;
}

// The bits of `bits`, from bit 0 up, placed at the bits set in `mask`, from
// the lowest up; and the bits of `bits` at the bits set in `mask`, gathered
// from bit 0 up (what BMI2's pdep and pext do).
#if defined(__x86_64__)
[[gnu::target("bmi2"), gnu::always_inline]] inline uint64_t deposited(uint64_t bits, uint64_t mask) {
  return _pdep_u64(bits, mask);
}
[[gnu::target("bmi2"), gnu::always_inline]] inline uint64_t extracted(uint64_t bits, uint64_t mask) {
  return _pext_u64(bits, mask);
}
#else
uint64_t deposited(uint64_t bits, uint64_t mask) {
  uint64_t placed = 0;
  for (; mask != 0; mask &= mask - 1, bits >>= 1) placed |= (bits & 1) * (mask & (0 - mask));
  return placed;
}
uint64_t extracted(uint64_t bits, uint64_t mask) {
  uint64_t gathered = 0;
  for (uint32_t n = 0; mask != 0; mask &= mask - 1, ++n)
    gathered |= ((bits & mask & (0 - mask)) != 0 ? uint64_t{1} : 0) << n;
  return gathered;
}
#endif

// Of the runs of a batch of frame f in the lanes `left` (bit j for the run
// of alternatives[j]), which the batch left neither ended, cut off nor
// stopped at the step cap: those sure to fail past the span limit, leaving
// nothing behind, just as a run that ends by the budget on the ring.
//
// Such a run met an undefined entry, reached the span limit, or output what
// no given digit matches: the prognosis, or a match past batchMatchCap. A
// run that can neither meet an undefined entry nor ever output the last
// given digit, with no more than batchMatchCap given digits after the frame,
// can only have reached the span limit, and past it can no longer output a
// digit the Row still needs (cannotMatch): the search, when its turn came,
// would make it up to there and give it up with nothing left behind
// (near_ring.h, search_run.cpp).
uint64_t failingOffRing(FastFrame& f, const uint8_t* alternatives, uint64_t left, const PackedTable& table,
                        const ExpectedDigits& expected, uint32_t stateLimit) {
  const uint32_t given = expected.givenLength();
  if (f.produced >= given || given - f.produced > batchMatchCap) return 0;
  // Where an entry of the frame's states is undefined, nearly every run left
  // met one: the frames below the deepest are not looked at.
  if (!table.definedUpTo(f.frameTop)) return 0;
  const uint32_t last = expected.at(given - 1)->digit;
  // It stays the same while the frame lives, as its ways out do (FastFrames::waysOut).
  if (f.mayMeet == FastFrame::unknownWays) f.mayMeet = table.statesThatMayMeet(f.entry, last, stateLimit);
  const uint32_t may = f.mayMeet;
  uint64_t failing = 0;
  for (; left != 0; left &= left - 1) {
    const uint32_t j = static_cast<uint32_t>(std::countr_zero(left));
    const uint32_t next = alternatives[j] >> 2;  // the state the alternative goes to, not doubled
    // The alternative itself outputs the symbol the frame read if it goes to state 0.
    if (((may >> next) & 1) != 0 || (next == 0 && (f.entry & 1) == last)) continue;
    failing |= uint64_t{1} << j;
  }
  return failing;
}

// Batches the alternatives of frame f from k on, up to batchLanes of those
// whose runs have a way out (the others are not made at all). It runs only
// where a batch path is selected, and each of those has BMI2 (simd_path.cpp).
#if defined(__x86_64__)
[[gnu::target("bmi2,popcnt")]]
#endif
void batchFrom(FastFrame& f, FastFrame* below, uint32_t k, const PackedTable& table, const ExpectedDigits& expected,
               uint32_t stateLimit, int32_t& credit) {
  f.batchFirst = static_cast<uint8_t>(k);
  f.mismatchEnds = 0;
  TMGUESS_SEARCH_COUNT(f.offRingEnds = 0);
  // A run with no way out ends by the budget; one that goes to state 0
  // outputs at once.
  const uint32_t ways = FastFrames::waysOut(f, below, table, stateLimit) | 1;
  // The alternatives from k on that the batch takes, bit a - k for
  // alternative a, and those it passes over as ending by the budget.
  uint64_t taken = 0;
  uint64_t noWayOut = 0;
  uint32_t a = k;
  const uint32_t offered = f.last - k + 1;
  if (offered <= batchLanes && f.last - (k & ~3u) < 64) {
    // All of them, those with a way out as lanes.
    const uint64_t all = (uint64_t{1} << offered) - 1;
    taken = (alternativesOf(ways >> (k >> 2)) >> (k & 3)) & all;
    noWayOut = all & ~taken;
    a = k + offered;
  } else {
    for (uint32_t lanes = 0; a <= f.last && lanes < batchLanes && a - k < 64; ++a) {
      const uint64_t hasWay = (ways >> (a >> 2)) & 1;
      lanes += static_cast<uint32_t>(hasWay);
      taken |= hasWay << (a - k);
      noWayOut |= (hasWay ^ 1) << (a - k);
    }
  }
  // The alternatives to the fresh state need no lane: with a budget left,
  // the run reaches the span limit in its first step or meets one of the
  // fresh state's entries, all undefined, in its second, and is made when
  // its turn comes.
  if (f.budget != 0 && f.freshFirst <= f.last) {
    const uint32_t from = f.freshFirst > k ? f.freshFirst - k : 0;
    const uint32_t to = a - 1 - k;  // the batch's last alternative
    if (from <= to) taken &= ~(((uint64_t{2} << (to - from)) - 1) << from);
  }
  f.budgetEnds = noWayOut;
  f.batchEnd = static_cast<uint8_t>(a);
  // Lane j is the alternative of the jth bit of `taken`.
  const uint32_t lanes = static_cast<uint32_t>(__builtin_popcountll(taken));
  if (lanes < batchLeast) return;
  if (credit < 0) {
    // Batches have not paid lately: these runs are made one by one, and
    // the next batch comes a little nearer.
    credit += batchProbe;
    return;
  }
  // Lane j's alternative, eight alternatives at a time: the bytes k + a
  // for the bits a of `taken`, gathered; 0 past the last lane.
  uint8_t alternatives[batchLanes + 8] = {};
  uint32_t filled = 0;
  for (uint32_t from = 0; from < a - k; from += 8) {
    const uint64_t these = (taken >> from) & 0xFF;
    const uint64_t bytes = 0x0706050403020100 + (k + from) * uint64_t{0x0101010101010101};
    const uint64_t picked = extracted(bytes, deposited(these, 0x0101010101010101) * 0xFF);
    std::memcpy(alternatives + filled, &picked, sizeof picked);
    filled += static_cast<uint32_t>(__builtin_popcountll(these));
  }
  BatchEnds ends = runBatch(f, alternatives, lanes, table, expected, stateLimit);
  uint64_t left = ((uint64_t{2} << (lanes - 1)) - 1) & ~(ends.budget | ends.mismatch | ends.capped);
  if (ends.cutLane != BatchEnds::noCut) left &= ~(uint64_t{1} << ends.cutLane);
  TMGUESS_SEARCH_COUNT(uint64_t offRing = 0);
  if (left != 0) [[unlikely]] {
    const uint64_t failing = failingOffRing(f, alternatives, left, table, expected, stateLimit);
    ends.budget |= failing;
    TMGUESS_SEARCH_COUNT(offRing = failing);
  }
  TMGUESS_SEARCH_COUNT(++counts::searchCounts.batches, counts::searchCounts.batchLanes += lanes,
                       counts::searchCounts.batchWork += ends.work,
                       counts::searchCounts.batchSettledSteps += ends.settledSteps);
  credit += static_cast<int32_t>(settledWorth * bitsSet(ends.budget | ends.mismatch) + ends.settledSteps / stepsWorth) -
            static_cast<int32_t>(ends.work);
  credit = credit < -creditLimit ? -creditLimit : credit > creditLimit ? creditLimit : credit;
  if ((taken & (taken + 1)) == 0) {
    // Lane j is alternative k + j, and the lanes come first.
    f.budgetEnds = noWayOut | ends.budget;
    f.mismatchEnds = ends.mismatch;
    TMGUESS_SEARCH_COUNT(f.offRingEnds = offRing);
  } else {
    f.budgetEnds = noWayOut | deposited(ends.budget, taken);
    f.mismatchEnds = deposited(ends.mismatch, taken);
    TMGUESS_SEARCH_COUNT(f.offRingEnds = deposited(offRing, taken));
  }
  if (ends.cutLane != BatchEnds::noCut) {
    const BatchEnds::Cut& c = ends.cut;
    f.cut = ResumePoint{c.ring,
                        static_cast<uint16_t>(c.budget),
                        static_cast<uint16_t>(f.produced + c.matched),
                        static_cast<uint8_t>((f.position + c.moved) & 31),
                        static_cast<uint8_t>(c.state),
                        alternatives[ends.cutLane]};
  }
}

#if defined(TMGUESS_SEARCH_COUNTS)
// Of frame f's alternatives k to k + runs - 1, how many its latest batch
// found sure to fail past the span limit.
uint32_t offRingRuns(const FastFrame& f, uint32_t k, uint32_t runs) {
  const uint64_t these = runs >= 64 ? ~uint64_t{0} : (uint64_t{1} << runs) - 1;
  return bitsSet((f.offRingEnds >> (k - f.batchFirst)) & these);
}
// How a run a batch settled ended, as the search counts it.
counts::How settledHow(const FastFrame& f, uint32_t k) {
  return offRingRuns(f, k, 1) != 0 ? counts::cannotMatch : counts::batch;
}
counts::End settledEnd(const FastFrame& f, uint32_t k, bool budgetEnd) {
  return offRingRuns(f, k, 1) != 0 ? counts::notKnown : budgetEnd ? counts::ringBudget : counts::ringMismatch;
}
#endif

// What frame f's latest batch found of the run of its alternative k.
enum class BatchFound {
  nothing,        // no end the run can be passed over for: it is to be made
  budgetEnd,      // it ends by the budget
  quietMismatch,  // it ends by a mismatch that calls for no poll, not yet counted
};
BatchFound batchFound(const FastFrame& f, uint32_t k, uint16_t pollCounter) {
  const uint32_t rel = k - f.batchFirst;
  if ((f.budgetEnds >> rel) & 1) return BatchFound::budgetEnd;
  if (((f.mismatchEnds >> rel) & 1) && quietMismatches(pollCounter) != 0) return BatchFound::quietMismatch;
  return BatchFound::nothing;
}

// A run the batch settled is passed over as made: its mismatch, if any, is counted.
void passOver(BatchFound found, uint16_t& pollCounter) {
  if (found == BatchFound::quietMismatch) ++pollCounter;
}

// The alternatives from k on that frame f's latest batch settled, up to the
// first it did not, and the mismatches they end by.
struct SettledStretch {
  uint32_t runs;        // 0..64
  uint32_t mismatches;  // 0..runs
};
SettledStretch settledStretch(const FastFrame& f, uint32_t k) {
  const uint32_t rel = k - f.batchFirst;
  const uint32_t runs = static_cast<uint32_t>(std::countr_one((f.budgetEnds | f.mismatchEnds) >> rel));
  if (runs == 0) return SettledStretch{0, 0};
  const uint64_t these = runs == 64 ? ~uint64_t{0} : (uint64_t{1} << runs) - 1;
  return SettledStretch{runs, bitsSet((f.mismatchEnds >> rel) & these)};
}

// Whether the stretch of frame f's runs from k on can be passed over at
// once: none of its mismatches calls for a poll, and its last run is not the
// last run of the search (`stack` holds `depth` frames, f the top one),
// whose registers stay. Otherwise they go one by one.
bool stretchPassesOver(const SettledStretch& stretch, uint32_t k, uint16_t pollCounter, const FastFrame* stack,
                       uint32_t depth) {
  const FastFrame& f = stack[depth - 1];
  return stretch.runs != 0 && quietMismatches(pollCounter) >= stretch.mismatches &&
         !(k + stretch.runs - 1 >= f.last && FastFrames::allAtLast(stack, depth - 1));
}

// Where a batch of frame f cut off the run of its alternative k, having made
// it that far; null where it did not.
const ResumePoint* cutFor(const FastFrame& f, uint32_t k) { return f.cut.alternative == k ? &f.cut : nullptr; }

// Where the run of frame f's alternative k starts other than at the frame:
// the resume point the run before it left (pairedCarryOut), or the cut of a
// batch that made it that far; null for neither.
const ResumePoint* resumeFor(const FastFrame& f, uint32_t k) {
  const ResumePoint& r = f.resume.alternative == k ? f.resume : f.cut;
  return r.alternative == k ? &r : nullptr;
}

}  // namespace

// The ring phase as one function of labels, so that the registers stay in
// locals across every turn of the search. The labels move the registers and
// decide; what a batch found, and whether a run may be passed over for it,
// they ask of the helpers above, named at the right. Its map:
//
//   start ──step──────────▶ 1. step ──budget left──▶ 2. carryOut
//         └─backtrack──────────────────────────────▶ 5. backtrack
//
//   1. step            read and look up; no budget ─▶ 5. backtrack
//   2. carryOut        ordinary steps in a loop, until
//                        an undefined entry ───────▶ 3. pushChoice
//                        the span limit ───────────▶ 9. done (spanLimit)
//                        an output that misses ────▶ 4. unmatchedOutput
//                        the budget used up ───────▶ 5. backtrack
//   3. pushChoice      a new frame, its first alternative, a batch from it     (batchFrom)
//                        counted without a run ────▶ 5. backtrack              (quietMismatches)
//                        settled by a batch ───────▶ 5. backtrack              (batchFound, passOver)
//                        cut off by a batch ───────▶ 1. step (from the cut)    (cutFor)
//                        otherwise ────────────────▶ 6. pairedCarryOut
//   4. unmatchedOutput the prognosis, a poll due ──▶ 9. done
//                      otherwise ──────────────────▶ 5. backtrack
//   5. backtrack       a checkpoint, exhausted,
//                        the part's floor ─────────▶ 9. done
//                      the next alternative, a batch from it past the last one (batchFrom)
//                        a settled stretch ────────▶ 5. backtrack (loop)       (settledStretch, stretchPassesOver)
//                        no way out ───────────────▶ 5. backtrack (loop)       (FastFrames::hasWayOut)
//                        settled by a batch ───────▶ 5. backtrack (loop)       (batchFound, passOver)
//                        from a resume point ──────▶ 1. step                   (resumeFor)
//                        writing 0 ────────────────▶ 6. pairedCarryOut
//                        writing 1 ────────────────▶ 2. carryOut
//   6. pairedCarryOut  the run and its twin alike, until
//                        they part ────────────────▶ 2. carryOut
//                        a miss ───────────────────▶ 9. done (poll) or 7. twinUnmatched
//                        the budget used up ───────▶ 8. twinExhausted
//   7. twinUnmatched   the twin counted; a poll ───▶ 9. done, else 5. backtrack
//   8. twinExhausted   the twin counted ───────────▶ 5. backtrack
//   9. done            the registers saved in `phase`; returns `end`
RingEnd searchOnRing(RingPhase& phase, RingStart start, PackedTable& table, FastFrames& frames,
                     const ExpectedDigits& expected, Engine& e) {
  const uint32_t stateLimit = e.stateLimit;
  uint64_t ring = phase.run.ring;
  uint32_t position = phase.run.position;
  uint32_t state = phase.run.state;
  uint32_t budget = phase.run.budget;
  // producedCount, as the record of its position in the given digits.
  const ExpectedDigit* next = expected.at(phase.run.produced);
  uint32_t bit = phase.run.bit;
  PackedEntry x = phase.entry;
  FastFrame* const stack = frames.data();
  uint32_t depth = frames.depth();
  uint32_t topState = phase.topState;
  CycleWatch watch;
  // The cells the plain loop's steps have read since the watch's checkpoint,
  // as bits of the head's position mod 64 (ring_cycles.h).
  uint64_t read = 0;
  // The cell where a paired run and its twin differ (pairedCarryOut).
  uint32_t twinCell = 0;
  const bool batching = batchAvailable();
  uint32_t countdown = phase.countdown;
  RingEnd end;

  switch (start) {
    case RingStart::step:
      goto step;
    case RingStart::backtrack:
      goto backtrack;
  }

step:
  // ---- 1. step ----
  // Read and look up. Nothing changes before the budget is known to allow
  // the step: an exhausted budget leaves the registers as they are.
  x = table.lookUp(state, ring & 1);
  if (budget == 0) {
    TMGUESS_SEARCH_COUNT(counts::ended(counts::ringBudget, depth));
    goto backtrack;
  }
  --budget;
  bit = ring & 1;

carryOut:
  // ---- 2. carryOut ----
  // Carry out entry x, then step on until the run needs more than an
  // ordinary step. At the top of each round the head stands on the cell the
  // step read, which has not been written yet; readBit is the entry's own
  // symbol, x.read(), so the loop need not keep it. Matched outputs are
  // watched for a turn that repeats (ring_cycles.h).
  watch.arm();
  for (;;) {
    markRead(read, position);
    // The cell the move brings under the head is not the one written, so
    // the next read need not wait for the write: it is bit 1 of the ring
    // for a move R, bit 63 for a move L.
    const uint32_t turn = x.fields();  // only its low six bits count, see packed_table.h
    const uint32_t readNext = (ring >> (turn & 63)) & 1;
    const uint64_t movedRing = ring::moved(ring ^ x.flip(), turn);
    if (ring::opposite(movedRing)) [[unlikely]] {
      // An undefined entry, or the span limit.
      bit = x.read();
      state = x.ownState();
      if (!x.defined()) goto pushChoice;
      ring = movedRing;
      position += turn;
      TMGUESS_SEARCH_COUNT(++counts::runSteps);
      // A run that fails soon after the limit is made here; unless it is
      // the last run of the search, whose registers stay, it is done with.
      if (failsNearRing(ring, x, budget, next, expected, table, phase.nearRing) &&
          !FastFrames::allAtLast(stack, depth)) {
        TMGUESS_SEARCH_COUNT(counts::ended(
            counts::foundEnd == counts::notKnown ? counts::cannotMatch : counts::nearRing, counts::foundEnd, depth));
        goto backtrack;
      }
      end = RingEnd::spanLimit;
      goto done;
    }
    ring = movedRing;
    position += turn;
    TMGUESS_SEARCH_COUNT(++counts::runSteps);
    if (x.nextPair() == 0) [[unlikely]] {
      // An output event: a match counts and grows the budget (grownBudget).
      if (next->digit != x.read()) {
        bit = x.read();
        state = 0;
        goto unmatchedOutput;
      }
      budget = next->grow(budget);
      ++next;
      if (watch.mayRepeat(ring)) [[unlikely]] {
        // Through copies: a variable whose address is taken is kept in
        // memory, and these are the step loop's. The head's cell, which
        // readNext holds, is the same after a pass.
        uint64_t passedRing = ring;
        uint32_t passedPosition = position;
        uint32_t passedBudget = budget;
        const ExpectedDigit* passedNext = next;
        if (passTurns(watch, read, passedRing, passedPosition, passedBudget, passedNext)) {
          TMGUESS_SEARCH_COUNT(++counts::searchCounts.ringPasses);
          ring = passedRing;
          position = passedPosition;
          budget = passedBudget;
          next = passedNext;
          watch.disarm();
        }
      }
      if (watch.checkpointDue()) [[unlikely]] {
        watch.checkpoint(ring, position, budget, next);
        read = 0;
      }
    }
    // The next step, if the budget allows it (a budget of 0 borrows): both
    // entries of the new state are at hand, the read picks one. The loop
    // keeps no state of its own: x tells it where it is needed.
    if (budgetUsedUp(budget)) [[unlikely]] {
      bit = x.read();
      state = x.nextState();
      TMGUESS_SEARCH_COUNT(counts::ended(counts::ringBudget, depth));
      goto backtrack;
    }
    x = table.follow(x, readNext);
  }

pushChoice:
  // ---- 3. pushChoice ----
  // A choice point: save the run before anything is written and try the
  // entry's first alternative.
  {
    uint32_t i = state + bit;
    frames.push(e, depth++, i, topState, stateLimit, RingRun{ring, position, budget, expected.positionOf(next)},
                phase.runsAtCheckpoint + phase.checkpointEvery - countdown);
    // The first four alternatives (0R0, 1R0, 0L0, 1L0) all output the
    // symbol just read at the same position, each in its first step. When
    // that is a mismatch, on the ring (no move leaves a 1 32 cells behind)
    // and with no poll due among the four, they are counted as made.
    constexpr uint64_t leftBehind = uint64_t{1} << 33 | uint64_t{1} << 31;
    constexpr uint32_t firstFour = 4;
    if (next->digit != bit && !expected.isPrognosis(expected.positionOf(next)) && (ring & leftBehind) == 0 &&
        quietMismatches(phase.pollCounter) >= firstFour) {
      phase.pollCounter = static_cast<uint16_t>(phase.pollCounter + firstFour);
      TMGUESS_SEARCH_COUNT(counts::ended(counts::firstFour, counts::ringMismatch, depth));
      TMGUESS_SEARCH_COUNT(counts::settled(counts::firstFour, counts::ringMismatch, depth, firstFour - 1));
      stack[depth - 1].alternative = 3;
      table.choose(i, 3);
      goto backtrack;
    }
    table.define(i);
    if (batching) {
      // The frame's first batch takes this first alternative too; a run it
      // settles is counted as the backtrack would count it.
      FastFrame& f = stack[depth - 1];
      batchFrom(f, FastFrames::below(stack, depth), 0, table, expected, stateLimit, phase.batchCredit);
      if (const BatchFound found = batchFound(f, 0, phase.pollCounter); found != BatchFound::nothing) {
        TMGUESS_SEARCH_COUNT(counts::ended(settledHow(f, 0), settledEnd(f, 0, found == BatchFound::budgetEnd), depth));
        passOver(found, phase.pollCounter);
        goto backtrack;
      }
      if (const ResumePoint* r = cutFor(f, 0)) {
        // The run goes on where it stands, not from the frame, whose head
        // is in word 0: the cut moved the head as far from the frame's.
        ring = r->ring;
        position += r->position - f.position;
        budget = r->budget;
        next = expected.at(r->produced);
        state = r->state;
        goto step;
      }
    }
    x = table[i];
  }
  goto pairedCarryOut;

unmatchedOutput:
  // ---- 4. unmatchedOutput ----
  TMGUESS_SEARCH_COUNT(
      counts::ended(expected.isPrognosis(expected.positionOf(next)) ? counts::prognosis : counts::ringMismatch, depth));
  if (unmatchedEnds(expected, next, phase.pollCounter, end)) goto done;

backtrack:
  // ---- 5. backtrack ----
  // Every checkpointRuns failed runs, a checkpoint: the run has failed, and
  // the search goes on from here when it is called again.
  if (--countdown == 0) [[unlikely]] {
    end = RingEnd::checkpoint;
    goto done;
  }
  // The newest choice point with an alternative left gets it, and its run
  // is restored; exhausted ones on the way are withdrawn.
  for (;;) {
    if (depth == 0) {
      end = RingEnd::exhausted;
      goto done;
    }
    FastFrame& f = stack[depth - 1];
    const uint32_t i = f.entry;
    const uint32_t k = f.alternative + 1u;
    if (k > f.last) {
      // The floor frame's alternatives after its last belong to another
      // part of the search, which goes on from there.
      if (depth == phase.floorDepth) {
        end = RingEnd::rangeDone;
        goto done;
      }
      if (f.bornAt != FastFrame::unknownBirth) {
        // What its alternatives took, for where to split (SearchRun::split).
        const uint32_t perAlternative =
            (phase.runsAtCheckpoint + phase.checkpointEvery - countdown - f.bornAt) / (f.last + 1u);
        uint32_t& average = phase.alternativeRuns[depth - 1];
        average = average == RingPhase::unknownRuns ? perAlternative : average - average / 4 + perAlternative / 4;
      }
      // No alternative left: the entry is undefined again, and a fresh
      // state it brought in goes with it. The runs of its alternatives
      // stay counted as rejected.
      phase.withdrawnRuns += k - 1;
      table.withdraw(i, k - 1);
      topState = f.frameTop;
      --depth;
      continue;
    }
    if (batching) {
      if (k >= f.batchEnd)
        batchFrom(f, FastFrames::below(stack, depth), k, table, expected, stateLimit, phase.batchCredit);
      // The alternatives from k on that the batch settled, up to the first
      // it did not, are passed over at once, their mismatches counted,
      // unless one of those calls for a poll or the last of them is the
      // last run of the search: then they go one by one, below.
      const SettledStretch stretch = settledStretch(f, k);
      if (stretchPassesOver(stretch, k, phase.pollCounter, stack, depth)) {
        const uint32_t after = k + stretch.runs - 1;
        TMGUESS_SEARCH_COUNT(counts::settled(counts::batch, counts::ringMismatch, depth, stretch.mismatches));
        TMGUESS_SEARCH_COUNT(const uint32_t offRing = offRingRuns(f, k, stretch.runs));
        TMGUESS_SEARCH_COUNT(counts::settled(counts::cannotMatch, counts::notKnown, depth, offRing));
        TMGUESS_SEARCH_COUNT(
            counts::settled(counts::batch, counts::ringBudget, depth, stretch.runs - stretch.mismatches - offRing));
        phase.pollCounter = static_cast<uint16_t>(phase.pollCounter + stretch.mismatches);
        f.alternative = static_cast<uint8_t>(after);
        if (after >= f.freshFirst) topState = f.frameTop + 2;
        continue;
      }
    }
    f.alternative = static_cast<uint8_t>(k);
    if (k == f.freshFirst) topState = f.frameTop + 2;
    x = table.choose(i, k);
    if (x.nextState() != 0) {
      // A run that starts in a state from which the table offers no way to
      // state 0 nor to an undefined entry within its budget can neither
      // output nor push: it only uses up its budget, on the ring or on the
      // long tape, and leaves nothing that the next restore does not
      // overwrite. Unless it is the last run of the search, whose registers
      // stay, it need not be made. Nor need the runs of the alternatives
      // after it that go to the same state, or to the states after it with
      // no way out either: all of them are passed over at once, up to the
      // first that goes to a state with a way out, the last run of the
      // search aside.
      if (!FastFrames::hasWayOut(f, FastFrames::below(stack, depth), x.nextState(), table, stateLimit) &&
          !FastFrames::allAtLast(stack, depth)) {
        const uint32_t ways = FastFrames::waysOut(f, FastFrames::below(stack, depth), table, stateLimit);
        const uint32_t laterWays = ways >> (k >> 2) >> 1;  // bit 0: the state after this one
        uint32_t after = laterWays == 0 ? f.last : ((k >> 2) + 1 + std::countr_zero(laterWays)) * 4 - 1;
        if (after > f.last) after = f.last;
        if (after == f.last && FastFrames::allAtLast(stack, depth - 1)) --after;
        TMGUESS_SEARCH_COUNT(counts::settled(counts::noWayOut, counts::notKnown, depth, after - k + 1));
        f.alternative = static_cast<uint8_t>(after);
        if (after >= f.freshFirst) topState = f.frameTop + 2;
        continue;
      }
    }
    if (batching) {
      // A run the batch settled is passed over, unless it is the last run
      // of the search, whose registers stay.
      const BatchFound found = batchFound(f, k, phase.pollCounter);
      if (found != BatchFound::nothing && !FastFrames::allAtLast(stack, depth)) {
        TMGUESS_SEARCH_COUNT(
            counts::settled(settledHow(f, k), settledEnd(f, k, found == BatchFound::budgetEnd), depth, 1));
        passOver(found, phase.pollCounter);
        continue;
      }
    }
    phase.held = true;
    // The run of the alternative before went the same way up to its resume
    // point; a batch may have made this run up to its cut.
    if (const ResumePoint* r = resumeFor(f, k)) {
      TMGUESS_SEARCH_COUNT(counts::runHow = r == &f.resume ? counts::fromTwin : counts::fromCut);
      ring = r->ring;
      position = r->position;
      budget = r->budget;
      next = expected.at(r->produced);
      state = r->state;
      goto step;
    }
    // Restore the run saved in the frame: the symbol and state that met the
    // entry.
    ring = f.ring;
    position = f.position;
    budget = f.budget;
    next = expected.at(f.produced);
    bit = i & 1;
    state = i - bit;
    if ((k & 1) == 0) goto pairedCarryOut;
    goto carryOut;
  }

pairedCarryOut:
  // ---- 6. pairedCarryOut ----
  // The run of a frame's alternative that writes 0, and that of the next
  // one, its twin, which writes 1 and moves to the same state the same way,
  // differ in nothing but the cell their first step writes until the head
  // comes back to that cell, or comes 32 cells away from it (where the
  // twin's ring word has bit 32 set), or the frame's entry is used again:
  // up to there both make the same reads, outputs and budgets. So this run
  // is watched for these three. If it ends, by a mismatch or the budget,
  // before any of them, the twin ends the same way and is not made. If one
  // of them comes first, the twin's run at that step is saved in the frame's
  // ResumePoint and later starts from there rather than from the frame.
  // Either way the twin's run is the one the single operations would make.
  {
    const uint32_t pairEntry = state + bit;
    twinCell = position;
    // The head's moves since the written cell; only their sum mod 32 counts.
    // The loop keeps it in place of the position, which is twinCell + it.
    uint32_t sinceTwin = 0;
    // The entry each step carries out; the first step's is the frame's own.
    uint32_t entryNow = tableSize;
    for (;;) {
      const uint32_t turn = x.fields();
      const uint32_t readNext = (ring >> (turn & 63)) & 1;
      const uint64_t movedRing = ring::moved(ring ^ x.flip(), turn);
      if ((movedRing & ring::oppositeBit) | (((sinceTwin + turn) & 31) == 0) | (entryNow == pairEntry)) [[unlikely]] {
        // The two part in this step, or it is a choice point or the span
        // limit; in the first step that can only be the limit, which the
        // twin meets as well.
        position = twinCell + sinceTwin;
        state = x.ownState();
        if (entryNow != tableSize) {
          stack[depth - 1].resume = ResumePoint{ring ^ cellBit(twinCell, position),
                                                static_cast<uint16_t>(budget + 1),  // before this step's unit
                                                static_cast<uint16_t>(expected.positionOf(next)),
                                                static_cast<uint8_t>(twinPosition(position, twinCell) & 31),
                                                static_cast<uint8_t>(state),
                                                static_cast<uint8_t>(stack[depth - 1].alternative + 1)};
        }
        goto carryOut;
      }
      ring = movedRing;
      sinceTwin += turn;
      TMGUESS_SEARCH_COUNT(++counts::runSteps);
      if (x.nextPair() == 0) [[unlikely]] {
        if (next->digit != x.read()) {
          bit = x.read();
          state = 0;
          position = twinCell + sinceTwin;
          TMGUESS_SEARCH_COUNT(counts::ended(
              expected.isPrognosis(expected.positionOf(next)) ? counts::prognosis : counts::ringMismatch, depth));
          // If this run's mismatch calls for a poll, the twin is then made
          // as any run is.
          if (unmatchedEnds(expected, next, phase.pollCounter, end)) goto done;
          goto twinUnmatched;
        }
        budget = next->grow(budget);
        ++next;
      }
      if (budgetUsedUp(budget)) [[unlikely]] {
        bit = x.read();
        state = x.nextState();
        position = twinCell + sinceTwin;
        TMGUESS_SEARCH_COUNT(counts::ended(counts::ringBudget, depth));
        goto twinExhausted;
      }
      x = table.follow(x, readNext);
      entryNow = x.index();
    }
  }

twinUnmatched:
  // ---- 7. twinUnmatched ----
  // The twin ends as this run did, its own cell aside. Its run counts as
  // made, mismatch and all.
  TMGUESS_SEARCH_COUNT(counts::settled(counts::twin, counts::ringMismatch, depth, 1));
  {
    const TwinEnd twin = endTwin(table, stack[depth - 1], ring, position, twinCell);
    ring = twin.ring;
    position = twin.position;
  }
  if (mismatchPolls(phase.pollCounter)) {
    end = RingEnd::pollDue;
    goto done;
  }
  goto backtrack;

twinExhausted:
  // ---- 8. twinExhausted ----
  TMGUESS_SEARCH_COUNT(counts::settled(counts::twin, counts::ringBudget, depth, 1));
  {
    const TwinEnd twin = endTwin(table, stack[depth - 1], ring, position, twinCell);
    ring = twin.ring;
    position = twin.position;
  }
  goto backtrack;

done:
  // ---- 9. done ----
  if (countdown == 0) {
    phase.runsAtCheckpoint += phase.checkpointEvery;
    countdown = phase.checkpointEvery;
  }
  phase.countdown = countdown;
  phase.run = RingRegisters{ring, position, state, budget, expected.positionOf(next), bit};
  phase.entry = x;
  phase.topState = topState;
  frames.setDepth(depth);
  return end;
}

}  // namespace tmguess
