// Batched runs of a frame's alternatives (ring_batch.h) in the 64-bit lanes
// of AVX2 registers, for processors without AVX-512: up to four groups of
// four lanes. Only the functions of this file use AVX2, each marked for it,
// so it builds with the rest of the program for any x86-64 processor;
// runBatch calls it only where the processor has AVX2 (simd_path.h).
//
// The runs are those of the AVX-512 form (ring_batch_avx512.cpp), with what
// AVX2 lacks made up: rotations by two shifts, conditions as whole lanes or
// as bit 63 of a lane (which blends read), the table read by a gather, and
// the lanes still going gathered into fewer groups through memory.
//
// No stack object is asked for more than the stack's own alignment: GCC does
// not realign Windows stacks, so on Windows the assembler writes the
// compiler's aligned moves as unaligned ones (src/CMakeLists.txt).
#include "engine/ring_batch_kernels.h"

#if defined(TMGUESS_BATCH_KERNELS)
#include <immintrin.h>

#include "engine/engine.h"
#include "engine/ring_word.h"

namespace tmguess {

namespace {

constexpr uint32_t groupLanes = 4;  // the 64-bit lanes of one AVX2 register
constexpr uint32_t mostGroups = batchLanes / groupLanes;
static_assert(batchLanes % groupLanes == 0, "a batch fills whole groups");
static_assert(batchMatchCap == 64, "the lanes see the given digits through a 64-bit window");
static_assert(tableSize % groupLanes == 0, "the table converts a group of entries at a time");

// An entry as the lanes hold it, in one 64-bit word:
//   bits  0..5   turn, as in PackedEntry: the rotations' count
//   bit   6      flip
//   bit   7      the symbol written
//   bit   8      the symbol read
//   bit   9      set while undefined
//   bits 10..15  the entry's own table index, which tells a cut run's state
//   bits 58..63  the next state, stored doubled: the index of its pair of
//                entries, and 0 for an output
constexpr int laneNextShift = 58;
constexpr int laneIndexShift = 10;
constexpr int laneReadBit = 8;
constexpr uint64_t laneFields = 0xFFFF;  // bits 0..15 of PackedEntry::fields()

// A packed entry as the lanes hold it: its offset, 8 times the next state,
// from bit 3 on, moves to the top.
uint64_t laneEntry(PackedEntry packed) {
  return (packed.fields() & laneFields) | uint64_t{packed.nextPair()} << (laneNextShift - 3);
}
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i laneEntries(__m256i packed) {
  return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi64(packed, 32), _mm256_set1_epi64x(laneFields)),
                         _mm256_slli_epi64(packed, laneNextShift - 3));
}

// An end code's lowest value while the run goes on: above every code of a
// step, and a signed maximum, which the signed compares of AVX2 order.
constexpr int64_t goingOn = INT64_MAX;

// What every lane of a batch shares.
struct Shared {
  const uint64_t* table;  // the entries of the level's states, as laneEntry makes them
  __m256i frameEntry;     // the frame's entry index
  __m256i given;          // ExpectedDigits::Window::given from the frame's producedCount, in every lane
  __m256i zeroMatches;    // ExpectedDigits::Window::zeroMatches, in every lane
  __m256i oneMatches;     // ExpectedDigits::Window::oneMatches, in every lane
};

// Four runs of a batch, one to a lane, each as runLane (ring_batch.cpp)
// makes it. Lanes go on stepping once their runs have ended, to no effect:
// each step's ends are coded as 4 * step + kind, and a lane's lowest code
// is its run's end. So no step waits for the ends of the one before.
struct Group {
  __m256i own;     // the lane's alternative as an entry
  __m256i ring;    // the tape, a word of ring_word.h
  __m256i x;       // the entry the next step carries out
  __m256i budget;  // stepBudget
  __m256i top;     // 63 - outputs matched since the frame: the shift that brings the window's bit for the next output to bit 63; below 0 at batchMatchCap, where none matches nor mismatches
  __m256i growth;  // what the next match adds to the budget
  __m256i ends;    // the lowest end code so far, or goingOn while the run goes on
  __m256i moved;   // the head's moves since the frame; only its value mod 32 counts

  static constexpr uint64_t mismatchEnd = 1, budgetEnd = 2;  // and 0 for any other end
};
// The fields of a group, for moving its lanes one by one: groupFields[n]
// is field n.
enum Field : uint32_t { ownField, ringField, xField, budgetField, topField, growthField, endsField, movedField, fieldCount };
constexpr __m256i Group::*groupFields[fieldCount] = {&Group::own, &Group::ring,   &Group::x,    &Group::budget,
                                                     &Group::top, &Group::growth, &Group::ends, &Group::moved};

// The end codes of a step, one per kind.
struct StepCodes {
  __m256i other;     // 4 * step
  __m256i mismatch;  // 4 * step + Group::mismatchEnd
  __m256i budget;    // 4 * step + Group::budgetEnd

  // Those of the step after.
  [[gnu::target("avx2"), gnu::always_inline]] inline void next() {
    const __m256i four = _mm256_set1_epi64x(4);
    other = _mm256_add_epi64(other, four);
    mismatch = _mm256_add_epi64(mismatch, four);
    budget = _mm256_add_epi64(budget, four);
  }
};

// a where bit 63 of `mask` is clear, b where it is set.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i blendTop(__m256i a, __m256i b, __m256i mask) {
  return _mm256_castpd_si256(
      _mm256_blendv_pd(_mm256_castsi256_pd(a), _mm256_castsi256_pd(b), _mm256_castsi256_pd(mask)));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void step(Group& g, const Shared& s, const StepCodes& codes) {
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i zero = _mm256_setzero_si256();
  // Carry out x (ring_word.h, packed_table.h). A rotation right by the
  // turn is two shifts, which take their counts whole: the turn, and 64
  // less it. The head's next cell is bit 0 of the ring turned before the
  // write, which moves away from it.
  g.moved = _mm256_add_epi64(g.moved, g.x);  // the bits above the turn add multiples of 64
  const __m256i right = _mm256_and_si256(g.x, _mm256_set1_epi64x(63));
  const __m256i left = _mm256_sub_epi64(_mm256_set1_epi64x(64), right);
  const __m256i turned = _mm256_or_si256(_mm256_srlv_epi64(g.ring, right), _mm256_sllv_epi64(g.ring, left));
  // The next entry's index: the next state's pair, plus the read.
  const __m256i nextPair = _mm256_srli_epi64(g.x, laneNextShift);
  const __m256i index = _mm256_or_si256(nextPair, _mm256_and_si256(turned, one));
  // The write: the flip bit applied to the head's cell, which the turn took from bit 0 to bit 64 - turn.
  const __m256i flip = _mm256_and_si256(_mm256_srli_epi64(g.x, 6), one);
  g.ring = _mm256_xor_si256(turned, _mm256_sllv_epi64(flip, left));
  const __m256i exits = _mm256_slli_epi64(g.ring, 63 - 32);  // bit 63: ring::oppositeBit

  // An output event: a match grows the budget; a mismatch within the given
  // digits ends the run, and so does the prognosis, as another end. The
  // window's bit for the output is brought to bit 63.
  const __m256i outputs = _mm256_cmpeq_epi64(nextPair, zero);
  const __m256i matches = blendTop(s.zeroMatches, s.oneMatches, _mm256_slli_epi64(g.x, 63 - laneReadBit));
  const __m256i matchBit = _mm256_sllv_epi64(matches, g.top);
  const __m256i givenBit = _mm256_sllv_epi64(s.given, g.top);
  const __m256i failed = _mm256_andnot_si256(matchBit, outputs);
  const __m256i mismatch = _mm256_and_si256(failed, givenBit);
  const __m256i other = _mm256_or_si256(exits, _mm256_andnot_si256(givenBit, failed));
  // No ceiling: a budget that a match would take past it is too big to run
  // out within batchStepCap steps either way.
  const __m256i match = _mm256_cmpgt_epi64(zero, _mm256_and_si256(outputs, matchBit));  // whole lanes
  g.budget = _mm256_add_epi64(g.budget, _mm256_and_si256(g.growth, match));
  g.growth = _mm256_add_epi64(g.growth, _mm256_and_si256(match, _mm256_set1_epi64x(4)));
  g.top = _mm256_add_epi64(g.top, match);

  // The next step, if the budget allows it.
  const __m256i empty = _mm256_cmpeq_epi64(g.budget, zero);
  g.budget = _mm256_sub_epi64(g.budget, one);

  // This step's end, the first that applies: the exit, then the output,
  // then the budget; and the run's, the lower of it and the run's so far.
  __m256i code = blendTop(_mm256_set1_epi64x(goingOn), codes.budget, empty);
  code = blendTop(code, codes.mismatch, mismatch);
  code = blendTop(code, codes.other, other);
  g.ends = blendTop(g.ends, code, _mm256_cmpgt_epi64(g.ends, code));

  // The next entry: the frame's own is the lane's alternative.
  const __m256i x = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(s.table), index, 8);
  g.x = blendTop(x, g.own, _mm256_cmpeq_epi64(index, s.frameEntry));
}

// Bit j for lane j of g whose run goes on.
[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t goingLanes(const Group& g) {
  return static_cast<uint32_t>(
      _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(g.ends, _mm256_set1_epi64x(goingOn)))));
}

// The lanes of `count` groups, field by field, one lane after the other.
struct LaneValues {
  uint64_t field[fieldCount][batchLanes];  // field[n][j]: field groupFields[n] of lane j

  [[gnu::target("avx2")]] void store(const Group* groups, uint32_t count) {
    for (uint32_t n = 0; n < fieldCount; ++n)
      for (uint32_t g = 0; g < count; ++g)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&field[n][g * groupLanes]), groups[g].*groupFields[n]);
  }
  [[gnu::target("avx2")]] void load(Group* groups, uint32_t count) const {
    for (uint32_t n = 0; n < fieldCount; ++n)
      for (uint32_t g = 0; g < count; ++g)
        groups[g].*groupFields[n] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&field[n][g * groupLanes]));
  }
};

// Where the batch's lanes are: which of them the groups' lanes hold, and
// the ends of those that have left the groups.
struct LaneMap {
  static constexpr uint8_t none = 0xFF;
  uint8_t held[batchLanes];    // held[j]: the batch's lane that lane j of the groups holds, or none
  uint64_t endOf[batchLanes];  // endOf[j]: the end code of the batch's lane j once it has left the groups, else goingOn

  // Keeps the ends of the lanes of `v` that hold lanes of the batch:
  // lanes 0..count-1, or those of `left` among them.
  void keepEnds(const LaneValues& v, uint32_t count, uint32_t left = ~0u) {
    for (uint32_t j = 0; j < count; ++j)
      if ((left >> j & 1) != 0 && held[j] != none) endOf[held[j]] = v.field[endsField][j];
  }
};

// Moves the lanes still going, `going`, of the first `count` groups into
// the first groups, in order, and returns how many groups they fill; the
// ends of the others are kept in `map`. The free lanes of the last group
// keep copies of lanes of the batch, marked as ended.
[[gnu::target("avx2")]] uint32_t regroup(Group* groups, uint32_t count, uint32_t going, LaneMap& map) {
  LaneValues v;
  v.store(groups, count);
  map.keepEnds(v, count * groupLanes, ~going);
  uint32_t to = 0;
  for (uint32_t j = 0; j < count * groupLanes; ++j) {
    if ((going >> j & 1) == 0) continue;
    for (uint32_t n = 0; n < fieldCount; ++n) v.field[n][to] = v.field[n][j];
    map.held[to++] = map.held[j];
  }
  const uint32_t filled = (to + groupLanes - 1) / groupLanes;
  for (; to < filled * groupLanes; ++to) {
    v.field[endsField][to] = 0;  // an end of another kind, in no lane of the batch
    map.held[to] = LaneMap::none;
  }
  v.load(groups, filled);
  return filled;
}

}  // namespace

[[gnu::target("avx2,bmi2,popcnt")]] BatchEnds runBatchAvx2(const FastFrame& f, const uint8_t* alternatives,
                                                           uint32_t lanes, const PackedTable& table,
                                                           const ExpectedDigits& expected, uint32_t stateLimit) {
  // The table up to the level's last state reading 1, the highest entry a run can meet.
  uint64_t laneTable[tableSize];
  const uint64_t* entries = reinterpret_cast<const uint64_t*>(table.entries());
  for (uint32_t i = 0; i < stateLimit + 2; i += groupLanes)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(laneTable + i),
                        laneEntries(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + i))));
  const ExpectedDigits::Window window = expected.windowFrom(f.produced);
  Shared s;
  s.table = laneTable;
  s.frameEntry = _mm256_set1_epi64x(f.entry);
  s.given = _mm256_set1_epi64x(static_cast<long long>(window.given));
  s.zeroMatches = _mm256_set1_epi64x(static_cast<long long>(window.zeroMatches));
  s.oneMatches = _mm256_set1_epi64x(static_cast<long long>(window.oneMatches));

  // Lanes past the batch's run the first alternative again, so that every
  // entry they meet is one of the table's, and have ended before the first step.
  LaneMap map;
  uint64_t own[batchLanes];
  for (uint32_t j = 0; j < batchLanes; ++j) {
    own[j] = laneEntry(table.alternativeEntry(f.entry, alternatives[j < lanes ? j : 0]));
    map.held[j] = j < lanes ? static_cast<uint8_t>(j) : LaneMap::none;
    map.endOf[j] = static_cast<uint64_t>(goingOn);
  }
  uint32_t count = (lanes + groupLanes - 1) / groupLanes;
  Group groups[mostGroups];
  for (uint32_t n = 0; n < count; ++n) {
    Group& g = groups[n];
    g.own = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(own + n * groupLanes));
    g.ring = _mm256_set1_epi64x(static_cast<long long>(f.ring));
    g.x = g.own;
    g.budget = _mm256_set1_epi64x(f.budget);
    g.top = _mm256_set1_epi64x(63);
    // A match at position p adds 4 * (p + 3) (ExpectedDigit::growth).
    g.growth = _mm256_set1_epi64x(4 * (f.produced + 3));
    const __m256i lane = _mm256_add_epi64(_mm256_set1_epi64x(n * groupLanes), _mm256_setr_epi64x(0, 1, 2, 3));
    g.ends = _mm256_and_si256(_mm256_cmpgt_epi64(_mm256_set1_epi64x(lanes), lane), _mm256_set1_epi64x(goingOn));
    g.moved = _mm256_setzero_si256();
  }

  StepCodes codes{_mm256_setzero_si256(), _mm256_set1_epi64x(Group::mismatchEnd), _mm256_set1_epi64x(Group::budgetEnd)};
  BatchEnds ends;
  uint32_t steps = 0;
  while (steps < batchStepCap) {
    for (uint32_t n = 0; n < count; ++n) step(groups[n], s, codes);
    codes.next();
    ++steps;
    ends.work += count;
    uint32_t going = 0;
    for (uint32_t n = 0; n < count; ++n) going |= goingLanes(groups[n]) << (n * groupLanes);
    const uint32_t goingCount = static_cast<uint32_t>(__builtin_popcount(going));
    if (goingCount == 0) break;
    if (goingCount == 1 && steps < batchStepCap) {
      // One run goes on alone: it is cut off at the start of its next
      // step, to go on one step at a time.
      const uint32_t j = static_cast<uint32_t>(__builtin_ctz(going));
      LaneValues v;
      v.store(groups, count);
      ends.cutLane = map.held[j];
      ends.cut = BatchEnds::Cut{v.field[ringField][j],
                                static_cast<uint32_t>(v.field[movedField][j] & 31),
                                static_cast<uint32_t>((v.field[xField][j] >> laneIndexShift) & 62),  // x's own state
                                static_cast<uint32_t>(v.field[budgetField][j] + 1),  // before the step's unit
                                static_cast<uint32_t>(63 - v.field[topField][j]),
                                steps};
      break;
    }
    if (goingCount <= (count - 1) * groupLanes) count = regroup(groups, count, going, map);
  }

  // The ends of the lanes still in the groups, then of every lane.
  LaneValues v;
  v.store(groups, count);
  map.keepEnds(v, count * groupLanes);
  for (uint32_t j = 0; j < lanes; ++j) {
    const uint64_t code = map.endOf[j];
    const uint64_t kind = code & 3;  // goingOn's is 3, neither
    if (kind == Group::budgetEnd) ends.budget |= 1u << j;
    if (kind == Group::mismatchEnd) ends.mismatch |= 1u << j;
    if (kind == Group::budgetEnd || kind == Group::mismatchEnd) ends.settledSteps += static_cast<uint32_t>(code >> 2);
  }
  return ends;
}

}  // namespace tmguess
#endif
