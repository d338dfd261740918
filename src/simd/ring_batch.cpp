// Batched runs of a frame's alternatives (ring_batch.h): the runs made one
// by one, and the side-by-side form of the selected path (simd_path.h).
#include "simd/ring_batch.h"

#include "simd/ring_batch_kernels.h"
#include "packed/ring_word.h"
#include "simd/simd_path.h"

namespace tmguess {

namespace {

enum class LaneEnd { other, budget, mismatch, capped };
struct LaneRun {
  LaneEnd end;
  uint32_t step;  // the step it ended in, from 0
};

// The run of alternative k of frame f, as ring_search.cpp's step loop makes
// it, up to batchStepCap steps; from the frame, or from where a batch cut
// it off. With `to`, a run still going at the start of step to->steps stops
// there, and *to becomes where it stands. Returns how it ended, and in
// which step (from 0).
LaneRun runLane(const FastFrame& f, uint32_t k, const PackedTable& table, const ExpectedDigits& expected,
                const BatchEnds::Cut* from = nullptr, BatchEnds::Cut* to = nullptr) {
  const uint32_t i = f.entry;
  const PackedEntry own = table.alternativeEntry(i, k);
  uint64_t ring = f.ring;
  uint32_t budget = f.budget;
  uint32_t matched = 0;
  uint32_t steps = 0;
  uint32_t moved = 0;
  PackedEntry x = own;
  if (from != nullptr) {
    ring = from->ring;
    matched = from->matched;
    steps = from->steps;
    moved = from->moved;
    x = table.lookUp(from->state, ring & 1);
    if (x.index() == i) x = own;
    budget = from->budget - 1;  // the step's unit
  }
  const ExpectedDigit* next = expected.at(f.produced + matched);
  for (; steps < batchStepCap; ++steps) {
    if (to != nullptr && steps == to->steps) {
      *to = BatchEnds::Cut{ring, moved & 31, x.ownState(), budget + 1, matched, steps};
      return {LaneEnd::other, steps};
    }
    const uint32_t turn = x.fields();
    const uint32_t readNext = (ring >> (turn & 63)) & 1;
    ring = ring::moved(ring ^ x.flip(), turn);
    moved += turn;
    if (ring::opposite(ring)) return {LaneEnd::other, steps};  // an undefined entry, or the span limit
    if (x.nextPair() == 0) {
      if (matched == batchMatchCap) return {LaneEnd::other, steps};
      if (next->digit != x.read())
        return {expected.isPrognosis(expected.positionOf(next)) ? LaneEnd::other : LaneEnd::mismatch, steps};
      budget = next->grow(budget);
      ++next;
      ++matched;
    }
    if (budget == 0) return {LaneEnd::budget, steps};
    --budget;
    x = table.follow(x, readNext);
    if (x.index() == i) x = own;
  }
  return {LaneEnd::capped, steps};
}

// Adds a run's end to `ends` as `bit`, and the step it ended in to the
// settled runs' steps if it ended by the budget or a mismatch.
void addEnd(BatchEnds& ends, LaneRun run, uint64_t bit) {
  if (run.end == LaneEnd::budget) ends.budget |= bit;
  if (run.end == LaneEnd::mismatch) ends.mismatch |= bit;
  if (run.end == LaneEnd::capped) ends.capped |= bit;
  if (run.end == LaneEnd::budget || run.end == LaneEnd::mismatch) ends.settledSteps += run.step;
}

}  // namespace

BatchEnds runBatchOneByOne(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                           const ExpectedDigits& expected) {
  BatchEnds ends;
  for (uint32_t j = 0; j < lanes; ++j) addEnd(ends, runLane(f, alternatives[j], table, expected), uint64_t{1} << j);
  return ends;
}

BatchEnds runCutOneByOne(const FastFrame& f, uint32_t alternative, const BatchEnds::Cut& cut, const PackedTable& table,
                         const ExpectedDigits& expected) {
  BatchEnds ends;
  addEnd(ends, runLane(f, alternative, table, expected, &cut), 1);
  return ends;
}

BatchEnds::Cut cutOneByOne(const FastFrame& f, uint32_t alternative, uint32_t steps, const PackedTable& table,
                           const ExpectedDigits& expected) {
  BatchEnds::Cut cut{};
  cut.steps = steps;
  runLane(f, alternative, table, expected, nullptr, &cut);
  return cut;
}

bool batchAvailable() { return selectedSimdPath() != SimdPath::none; }

#if defined(TMGUESS_BATCH_KERNELS)
namespace {

// Whether the budget of a run cut off at `cut` may have met the ceiling: the
// lanes grow budgets without it, which cannot change how a run ends within
// batchStepCap steps, but a run cut off goes on with the budget it has.
bool mayHaveMetCeiling(const FastFrame& f, const BatchEnds::Cut& cut) {
  // A match at position p adds 4 * (p + 3) (ExpectedDigit::growth).
  const uint32_t m = cut.matched;
  return f.budget + 4 * m * (f.produced + 3u) + 2 * m * (m - 1) > budgetCeiling;
}

}  // namespace
#endif

BatchEnds runBatch(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                   const ExpectedDigits& expected, uint32_t stateLimit) {
#if defined(TMGUESS_BATCH_KERNELS)
  // Made in place: a copy of the ends costs as much as a few steps.
  const SimdPath path = selectedSimdPath();
  BatchEnds ends = path == SimdPath::avx512 ? runBatchAvx512(f, alternatives, lanes, table, expected, stateLimit)
                   : path == SimdPath::avx2 ? runBatchAvx2(f, alternatives, lanes, table, expected, stateLimit)
                                            : runBatchOneByOne(f, alternatives, lanes, table, expected);
  // Rarely: the run cut off is made again up to its cut, with the ceiling.
  if (ends.cutLane != BatchEnds::noCut && mayHaveMetCeiling(f, ends.cut)) [[unlikely]]
    ends.cut = cutOneByOne(f, alternatives[ends.cutLane], ends.cut.steps, table, expected);
  return ends;
#else
  (void)stateLimit;
  return runBatchOneByOne(f, alternatives, lanes, table, expected);
#endif
}

}  // namespace tmguess
