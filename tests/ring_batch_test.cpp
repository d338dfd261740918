// Batched runs of a frame's alternatives (ring_batch.h) against the same runs
// made one by one, on seeded random frames, tables and Rows.
//
// The levels cover each table size the side-by-side form loads (the entries
// of a level's states in 16, 32 or 40 entries), with the boundaries on both
// sides. Budgets include 0, a few steps, a few steps either side of
// batchStepCap and the ceiling; Rows include empty and short ones, so that
// runs meet the prognosis, and now and then a Row value that no digit
// matches. Lanes past `lanes` hold arbitrary bytes, which must not show in
// the ends. A run the batch cut off is made on from its cut. Every
// side-by-side form this processor can run is held to the same runs
// (simd_path.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "packed/expected_digits.h"
#include "packed/fast_frames.h"
#include "packed/packed_table.h"
#include "simd/ring_batch.h"
#include "simd/simd_path.h"

namespace tmguess {
namespace {

class Random {
 public:
  explicit Random(uint32_t seed) : gen_(seed) {}
  // 0..n-1.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(gen_() % n); }
  // lo..hi.
  uint32_t between(uint32_t lo, uint32_t hi) { return lo + below(hi - lo + 1); }
  uint64_t word() { return uint64_t{gen_()} << 32 | gen_(); }
  bool oneIn(uint32_t n) { return below(n) == 0; }

 private:
  std::mt19937 gen_;
};

// A table of a level: entry 0 fixed as in every game, each other entry of
// the level's states a random action and next state, state 0 (an output)
// among them 1 in 2 to 1 in 16 times. Half the tables leave a quarter of
// the entries undefined; the others define them all, so that runs go on
// long enough to match several outputs and run out of budget after.
void randomTable(Engine& e, uint32_t stateLimit, Random& rnd) {
  for (uint32_t i = 0; i < tableSize; ++i) {
    e.action[i] = undefinedAction;
    e.nextState[i] = 0;
  }
  e.action[0] = 1;
  e.nextState[0] = 2;
  const bool allDefined = rnd.oneIn(2);
  const uint32_t outputOdds = 2u << rnd.below(4);
  for (uint32_t i = 1; i < stateLimit + 2; ++i) {
    if (!allDefined && rnd.oneIn(4)) continue;
    e.action[i] = static_cast<uint16_t>(rnd.below(4));
    e.nextState[i] = static_cast<uint16_t>(rnd.oneIn(outputOdds) ? 0 : 2 * rnd.between(0, stateLimit / 2));
  }
}

// A Row given up to givenLength, digits beyond it too: random digits, or
// one digit throughout, or the two in turn, which runs that put out the same
// digits over and over match for many outputs, each growing the budget.
void randomRow(Engine& e, Random& rnd) {
  switch (rnd.below(4)) {
    case 0:
      e.givenLength = 0;
      break;
    case 1:
    case 2:
      e.givenLength = static_cast<uint16_t>(rnd.between(1, 8));
      break;
    default:
      e.givenLength = static_cast<uint16_t>(rnd.between(0, rowLength));
      break;
  }
  const uint32_t pattern = rnd.below(4);
  for (uint32_t p = 0; p < rowLength; ++p) {
    const uint32_t digit = pattern == 0 ? rnd.below(2) : pattern == 1 ? 0 : pattern == 2 ? 1 : p & 1;
    e.Row[p] = static_cast<uint16_t>(digit);
  }
  if (e.givenLength > 0 && rnd.oneIn(8)) {
    static constexpr uint16_t noDigits[] = {2, 3, 0xFFFF};
    e.Row[rnd.below(e.givenLength)] = noDigits[rnd.below(3)];
  }
}

// A ring word whose 1s lie between spanR cells left and spanL cells right of
// the head: a few, sparse, dense, all or none there.
uint64_t randomRing(Random& rnd) {
  const uint32_t spanR = rnd.between(0, 31);
  const uint32_t spanL = rnd.between(0, 31 - spanR);
  const uint64_t right = (uint64_t{2} << spanL) - 1;                     // bits 0..spanL
  const uint64_t left = spanR == 0 ? 0 : ~uint64_t{0} << (64 - spanR);  // bits 64-spanR..63
  const uint64_t stretch = right | left;
  switch (rnd.below(5)) {
    case 0: {
      uint64_t few = 0;
      for (uint32_t n = rnd.between(1, 3); n > 0; --n) few |= uint64_t{1} << rnd.below(64);
      return few & stretch;
    }
    case 1:
      return rnd.word() & rnd.word() & rnd.word() & stretch;
    case 2:
      return rnd.word() & stretch;
    case 3:
      return stretch;
    default:
      return 0;
  }
}

// A budget for a frame `produced` outputs in. Besides the ceiling and the
// small values, budgets that two or three matches, each growing the budget
// by 4 * (position + 3), carry to the last few steps below the step cap:
// there one step more or less of budget decides between a budget end and
// the cap.
uint32_t randomBudget(Random& rnd, uint32_t produced) {
  switch (rnd.below(6)) {
    case 0:
      return rnd.between(0, 2);
    case 1:
      return rnd.between(3, batchStepCap);
    case 2:
      return rnd.between(batchStepCap - 6, batchStepCap + 6);  // either side of the step cap
    case 3:
      return rnd.between(budgetCeiling - 40, budgetCeiling);
    case 4: {
      const uint32_t matches = rnd.between(2, 3);
      uint32_t grown = 0;
      for (uint32_t m = 0; m < matches; ++m) grown += 4 * (produced + m + 3);
      const uint32_t steps = grown + rnd.between(0, 4);
      if (steps < batchStepCap) return batchStepCap - steps;
      return rnd.between(0, batchStepCap);
    }
    default:
      return rnd.between(0, budgetCeiling);
  }
}

std::string describe(const Engine& e, uint32_t stateLimit, const FastFrame& f, const uint8_t* alternatives,
                     uint32_t lanes, const BatchEnds& batch, const BatchEnds& oneByOne) {
  std::ostringstream out;
  out << "stateLimit " << stateLimit << ", entry " << unsigned{f.entry} << ", frameTop " << unsigned{f.frameTop}
      << ", ring 0x" << std::hex << f.ring << std::dec << ", budget " << f.budget << ", produced " << f.produced
      << ", givenLength " << e.givenLength << "\ntable (action/next):";
  for (uint32_t i = 0; i < stateLimit + 2; ++i) {
    out << ' ' << i << ':';
    if (e.action[i] == undefinedAction)
      out << '-';
    else
      out << e.action[i] << '/' << e.nextState[i];
  }
  out << "\nRow from produced:";
  for (uint32_t p = f.produced; p < e.givenLength && p < f.produced + 64u; ++p) out << ' ' << e.Row[p];
  out << "\nalternatives:";
  for (uint32_t j = 0; j < lanes; ++j) out << ' ' << unsigned{alternatives[j]};
  out << std::hex << "\nbudget ends 0x" << batch.budget << " (one by one 0x" << oneByOne.budget << "), mismatch ends 0x"
      << batch.mismatch << " (one by one 0x" << oneByOne.mismatch << "), capped 0x" << batch.capped
      << " (one by one 0x" << oneByOne.capped << ')';
  return out.str();
}

// Runs the test on one path, then selects the process's path again.
class RingBatchRuns : public testing::TestWithParam<SimdPath> {
 protected:
  void SetUp() override {
    before_ = selectedSimdPath();
    selectSimdPath(GetParam());
  }
  void TearDown() override { selectSimdPath(before_); }

 private:
  SimdPath before_ = SimdPath::none;
};

// The paths with a side-by-side form that this processor can run.
std::vector<SimdPath> batchPaths() {
  std::vector<SimdPath> paths;
  for (SimdPath path : {SimdPath::avx2, SimdPath::avx512})
    if (simdPathSupported(path)) paths.push_back(path);
  return paths;
}

// A level's states need 16 entries or fewer up to level 7, up to 32 up to
// level 15, and more above: the levels on both sides of each step.
TEST_P(RingBatchRuns, AgreeWithRunsMadeOneByOne) {
  ASSERT_TRUE(batchAvailable());
  static constexpr uint32_t levels[] = {1, 3, 7, 8, 15, 16, 17};
  constexpr uint32_t casesPerLevel = 3000;
  Random rnd(20240611);
  auto e = std::make_unique<Engine>();
  uint32_t disagreements = 0;  // cases; the first few are shown
  uint32_t cuts = 0;
  for (uint32_t level : levels) {
    const uint32_t stateLimit = 2 * level;
    uint32_t budgetLanes = 0, mismatchLanes = 0, otherLanes = 0;
    for (uint32_t n = 0; n < casesPerLevel; ++n) {
      clearEngine(*e);
      randomTable(*e, stateLimit, rnd);
      randomRow(*e, rnd);
      const uint32_t frameTop = 2 * rnd.between(1, stateLimit / 2);
      const Alternatives offered(frameTop, stateLimit);
      // The frame's entry holds one of its alternatives, which the lanes override.
      const uint32_t i = rnd.between(1, stateLimit + 1);
      const uint32_t k = rnd.between(0, offered.last);
      e->action[i] = static_cast<uint16_t>(k & 3);
      e->nextState[i] = static_cast<uint16_t>((k >> 2) * 2);
      // Half the frames start at most 3 outputs in, where matches grow the budget least.
      const uint32_t produced = rnd.between(0, std::min<uint32_t>(e->givenLength + 2u, rnd.oneIn(2) ? 3u : rowLength));
      const RingRun run{randomRing(rnd), rnd.below(16), randomBudget(rnd, produced), produced};
      const FastFrame f(run, i, frameTop, stateLimit, k);

      uint8_t alternatives[batchLanes];
      const uint32_t lanes = rnd.between(1, batchLanes);
      for (uint32_t j = 0; j < batchLanes; ++j)
        alternatives[j] = static_cast<uint8_t>(j < lanes ? rnd.between(0, offered.last) : rnd.below(256));

      const PackedTable table(*e);
      const ExpectedDigits expected(*e);
      BatchEnds batch = runBatch(f, alternatives, lanes, table, expected, stateLimit);
      const BatchEnds oneByOne = runBatchOneByOne(f, alternatives, lanes, table, expected);
      // A run the batch cut off ends, made on from its cut, as made whole.
      if (batch.cutLane != BatchEnds::noCut) {
        ++cuts;
        // Where it stands is where the run made one by one stands after as many steps.
        const BatchEnds::Cut& c = batch.cut;
        const BatchEnds::Cut there = cutOneByOne(f, alternatives[batch.cutLane], c.steps, table, expected);
        if ((c.ring != there.ring || c.moved != there.moved || c.state != there.state || c.budget != there.budget ||
             c.matched != there.matched) &&
            ++disagreements <= 5)
          ADD_FAILURE() << "level " << level << ", case " << n << ": lane " << batch.cutLane << " cut off after "
                        << c.steps << " steps with budget " << c.budget << ", state " << c.state << ", "
                        << c.matched << " matched; one by one " << there.budget << ", " << there.state << ", "
                        << there.matched << "\n"
                        << describe(*e, stateLimit, f, alternatives, lanes, batch, oneByOne);
        const BatchEnds rest = runCutOneByOne(f, alternatives[batch.cutLane], batch.cut, table, expected);
        batch.budget |= rest.budget << batch.cutLane;
        batch.mismatch |= rest.mismatch << batch.cutLane;
        batch.capped |= rest.capped << batch.cutLane;
        batch.settledSteps += rest.settledSteps;
      }
      // The settled runs' steps weigh in the batches' credit.
      if ((batch.budget != oneByOne.budget || batch.mismatch != oneByOne.mismatch ||
           batch.capped != oneByOne.capped || batch.settledSteps != oneByOne.settledSteps) &&
          ++disagreements <= 5)
        ADD_FAILURE() << "level " << level << ", case " << n << ":\n"
                      << describe(*e, stateLimit, f, alternatives, lanes, batch, oneByOne);
      for (uint32_t j = 0; j < lanes; ++j) {
        if (oneByOne.budget >> j & 1)
          ++budgetLanes;
        else if (oneByOne.mismatch >> j & 1)
          ++mismatchLanes;
        else
          ++otherLanes;
      }
    }
    // Every kind of end is met at every level, so agreement is not on empty masks alone.
    EXPECT_GT(budgetLanes, 0u) << "level " << level;
    EXPECT_GT(mismatchLanes, 0u) << "level " << level;
    EXPECT_GT(otherLanes, 0u) << "level " << level;
  }
  EXPECT_EQ(disagreements, 0u) << "cases that disagree";
  EXPECT_GT(cuts, 0u) << "runs cut off";
}

// The states with a way out of the table within `budget` steps, worked
// out from the whole table each time.
uint32_t waysOutFromScratch(const PackedTable& table, uint32_t excluded, uint32_t stateLimit, uint32_t budget) {
  const uint32_t states = stateLimit / 2 + 1;
  uint32_t oneStep = 0;
  uint32_t into[tableSize / 2] = {};
  for (uint32_t j = 0; j < stateLimit + 2; ++j) {
    if (j == excluded) continue;
    const PackedEntry x = table[j];
    if (!x.defined() || x.nextState() == 0)
      oneStep |= 1u << (j / 2);
    else if (x.nextState() / 2 < states)
      into[x.nextState() / 2] |= 1u << (j / 2);
  }
  if (budget == 0) return 0;
  uint32_t reached = oneStep | ~((2u << (stateLimit / 2)) - 1);
  uint32_t frontier = oneStep;
  for (uint32_t steps = 1; steps < budget && frontier != 0; ++steps) {
    uint32_t added = 0;
    for (uint32_t n = 0; n < states; ++n)
      if (frontier >> n & 1) added |= into[n];
    frontier = added & ~reached;
    reached |= frontier;
  }
  return reached;
}

// The table keeps what leads where as its entries are defined, chosen and
// withdrawn, in the order a search makes those changes: the ways out it
// finds are those of the whole table.
TEST(WaysOut, FollowTheTableThroughItsChanges) {
  Random rnd(20261216);
  auto e = std::make_unique<Engine>();
  uint32_t disagreements = 0;
  for (uint32_t level : {1u, 4u, 9u, 10u}) {
    const uint32_t stateLimit = 2 * level;
    for (uint32_t n = 0; n < 200; ++n) {
      clearEngine(*e);
      randomTable(*e, stateLimit, rnd);
      PackedTable table(*e);
      // Frames of a search: an undefined entry defined, then its
      // alternatives in turn, then withdrawn.
      uint32_t entries[tableSize];
      uint32_t alternatives[tableSize];
      uint32_t depth = 0;
      for (uint32_t change = 0; change < 300; ++change) {
        const uint32_t i = rnd.between(1, stateLimit + 1);
        if (depth > 0 && rnd.oneIn(3)) {
          const uint32_t top = depth - 1;
          const uint32_t last = Alternatives(2 * rnd.between(1, level), stateLimit).last;
          if (alternatives[top] < last) {
            table.choose(entries[top], ++alternatives[top]);
          } else {
            table.withdraw(entries[top], alternatives[top]);
            --depth;
          }
        } else if (!table[i].defined()) {
          table.define(i);
          entries[depth] = i;
          alternatives[depth++] = 0;
        }
        const uint32_t excluded = rnd.between(1, stateLimit + 1);
        const uint32_t budget = rnd.oneIn(2) ? rnd.below(4) : rnd.between(0, 40);
        const uint32_t kept = table.waysOutWithin(excluded, stateLimit, budget);
        const uint32_t whole = waysOutFromScratch(table, excluded, stateLimit, budget);
        if (kept != whole && ++disagreements <= 5)
          ADD_FAILURE() << "level " << level << ", table " << n << ", change " << change << ": excluded " << excluded
                        << ", budget " << budget << ": 0x" << std::hex << kept << " against 0x" << whole << std::dec;
      }
    }
  }
  EXPECT_EQ(disagreements, 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, RingBatchRuns, testing::ValuesIn(batchPaths()),
                         [](const testing::TestParamInfo<SimdPath>& info) { return simdPathName(info.param); });
// A processor without AVX2 has no side-by-side form to test.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RingBatchRuns);

}  // namespace
}  // namespace tmguess
