// Runs of a frame's alternatives made side by side, ahead of their turn, to
// find those that end with no effect but a count: by the budget, or by a
// mismatch on the ring. Such a run leaves nothing the next restore does not
// overwrite, so when its turn comes the search counts it as made and goes
// on to the next alternative (ring_search.cpp). Every other run, one that
// meets an undefined entry, reaches the span limit or the prognosis, goes
// on for more than `batchStepCap` steps or outputs more than
// `batchMatchCap` times, is made as usual when its turn comes, unless the
// search can tell from the table that it reached the span limit and fails
// past it (failingOffRing in ring_search.cpp).
//
// The outcome of a run of one of the frame's alternatives depends on nothing
// that changes before its turn: the frames below keep their alternatives,
// every entry above the frame is undefined again whenever the search comes
// back to it, and the run starts from the frame with the frame's budget.
#pragma once

#include <cstdint>

#include "packed/expected_digits.h"
#include "packed/fast_frames.h"
#include "packed/packed_table.h"

namespace tmguess {

// The alternatives a batch takes: all of a frame's up to level 11 (up to
// level 5 a frame has at most 24). A batch's step waits on the one before
// far more than it keeps the vector units busy, so three groups of eight
// AVX-512 lanes step in little more time than one, and more would not stay
// in registers: an AVX-512 batch keeps three groups, and whenever the runs
// still going fit in one, the other two take more of its alternatives. The
// AVX2 lanes live in memory either way, and move the runs still going into
// fewer groups as runs end.
inline constexpr uint32_t batchLanes = 48;
// Steps a batched run may make before it is left to be made as usual.
inline constexpr uint32_t batchStepCap = 256;
// Outputs a batched run may match; one more output and it is left to be
// made as usual.
inline constexpr uint32_t batchMatchCap = 64;

// How the runs of a batch end: bit j for the run of lane j.
struct BatchEnds {
  uint64_t budget = 0;    // by the budget
  uint64_t mismatch = 0;  // by an output on the ring that differs from the Row
  // Neither way: still going after batchStepCap steps. (The runs a batch
  // leaves otherwise, but the one it cuts off, met an undefined entry,
  // reached the span limit or made an output no given digit matches.)
  uint64_t capped = 0;
  uint32_t work = 0;  // their cost in steps of a group of eight AVX-512 lanes (a step of four AVX2 lanes counts two), 0
                      // where made one by one
  uint32_t settledSteps = 0;  // steps of the runs that ended by the budget or a mismatch, less one each
  // A run left going on its own is cut off (ending neither way), so that
  // it goes on from where it was: its lane, or noCut, and where it was.
  static constexpr uint32_t noCut = ~0u;
  uint32_t cutLane = noCut;
  struct Cut {
    uint64_t ring;     // the tape, a word of ring_word.h, at the start of a step
    uint32_t moved;    // the head's moves since the frame, mod 32
    uint32_t state;    // currentState
    uint32_t budget;   // stepBudget before the step, at least 1
    uint32_t matched;  // outputs matched since the frame
    uint32_t steps;    // steps made since the frame
  } cut{};
};

// Runs the alternatives `alternatives[0..lanes)` of frame f, each from the
// frame, with the frame's entry taking the lane's alternative and every
// other entry as in `table`, whose defined entries are those of states up
// to stateLimit.
BatchEnds runBatch(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                   const ExpectedDigits& expected, uint32_t stateLimit);

// Whether runBatch has a side-by-side form on the selected path
// (simd_path.h); without it the search makes every run itself.
bool batchAvailable();

// The same runs one after the other, none cut off; runBatch must agree
// with it, and a run it cut off must end as it does.
BatchEnds runBatchOneByOne(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                           const ExpectedDigits& expected);
// The run of `alternative` of frame f made on from `cut`, as the one lane of
// a batch that runBatchOneByOne makes.
BatchEnds runCutOneByOne(const FastFrame& f, uint32_t alternative, const BatchEnds::Cut& cut, const PackedTable& table,
                         const ExpectedDigits& expected);

// The run of `alternative` of frame f made one by one up to the start of
// step `steps`, as a batch that cut it off there would describe it.
BatchEnds::Cut cutOneByOne(const FastFrame& f, uint32_t alternative, uint32_t steps, const PackedTable& table,
                           const ExpectedDigits& expected);

}  // namespace tmguess
