// Batched runs of a frame's alternatives (ring_batch.h) in the 64-bit lanes
// of AVX2 registers, for processors without AVX-512: up to twelve groups of
// four lanes, stepped together so that each fills the others' waits; once
// the runs still going fit in half the groups, they are moved into those. Only
// the functions of this file use AVX2, each marked for it, so it builds with
// the rest of the program for any x86-64 processor; runBatch calls it only
// where the processor has AVX2 (simd_path.h).
//
// The runs are those of the AVX-512 form (ring_batch_avx512.cpp), with what
// AVX2 lacks made up: a rotation is two shifts, a condition is a whole lane
// or bit 63 of a lane (which the blends read), the table is read with
// permutations of eight 32-bit entries, and lanes are moved to the front of
// their groups by a permutation from a table and stores that overlap.
//
// No stack object is asked for more than the stack's own alignment: GCC does
// not realign Windows stacks, so on Windows the assembler writes the
// compiler's aligned moves as unaligned ones (src/CMakeLists.txt).
#include "simd/ring_batch_kernels.h"

#if defined(TMGUESS_BATCH_KERNELS)
#include <immintrin.h>

#include <array>
#include <cstring>

#include "engine/engine.h"

namespace tmguess {

namespace {

constexpr uint32_t groupLanes = 4;  // the 64-bit lanes of one AVX2 register
constexpr uint32_t mostGroups = batchLanes / groupLanes;
static_assert(batchLanes % groupLanes == 0, "a batch fills whole groups");
static_assert(batchLanes < 64, "a batch's lanes, and one more, are bits of a 64-bit word");
static_assert(batchMatchCap == 64, "the lanes see the given digits through a 64-bit window");
static_assert(tableSize <= 40, "the table fits in five registers of eight entries");

// An entry as the lanes hold it: PackedEntry::fields() in the low half of
// the lane; the high half holds what it may, and nothing that counts
// reads it. In the fields:
//   bits  0..5   turn: the rotations' count
//   bit   6      flip
//   bit   8      the symbol read
//   bits 10..15  the entry's own table index, which tells a cut run's state
//   bits 26..31  the next state, stored doubled: the index of its pair of
//                entries, and 0 for an output
constexpr int laneNextShift = 26;
constexpr int laneIndexShift = 10;
constexpr int laneReadBit = 8;
constexpr int laneFlipBit = 6;

// An end code's value while the run goes on: the only one with bit 63 set,
// which the blends and the lanes' sign bits read.
constexpr int64_t goingOn = -1;

// What every lane of a batch shares.
struct Shared {
  __m256i t0, t1, t2, t3, t4;  // the table's entries' fields, eight to a register: t0 entries 0..7, t1 8..15, and on
  __m256i frameEntry;          // the frame's entry index
  __m256i given;               // ExpectedDigits::Window::given from the frame's producedCount, in every lane
  __m256i zeroMatches;         // ExpectedDigits::Window::zeroMatches, in every lane
  __m256i oneMatches;          // ExpectedDigits::Window::oneMatches, in every lane
  __m256i growthAtTop;         // 4 * (produced + 3 + 63): a lane's next match adds this less 4 * top
};

// Four runs of a batch, one to a lane, each as runLane (ring_batch.cpp)
// makes it. Lanes go on stepping once their runs have ended, to no effect:
// a run's end is coded as 4 * step + kind, kept from the first step that
// ends it.
struct Group {
  __m256i own;     // the lane's alternative as an entry
  __m256i ring;    // the tape, a word of ring_word.h
  __m256i x;       // the entry the next step carries out
  __m256i budget;  // stepBudget
  __m256i top;    // 63 - outputs matched since the frame, the shift that brings the window's bit for the next output to
                  // bit 63; -1 at batchMatchCap, where none matches nor mismatches
  __m256i ends;   // the run's end code, or goingOn while it goes on
  __m256i moved;  // the head's moves since the frame; only its value mod 32 counts

  static constexpr uint64_t mismatchEnd = 1, budgetEnd = 2;  // and 0 for any other end
};
// Every field of a group, for moving its lanes.
constexpr __m256i Group::*groupFields[] = {&Group::own, &Group::ring, &Group::x,    &Group::budget,
                                           &Group::top, &Group::ends, &Group::moved};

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
// a where bit 31 of `mask`'s 32-bit element is clear, b where it is set.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i blendTop32(__m256i a, __m256i b, __m256i mask) {
  return _mm256_castps_si256(
      _mm256_blendv_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _mm256_castsi256_ps(mask)));
}

// The fields of table entry `index` in the low half of each lane, from the
// first `registers` registers of eight entries. Each permutation picks by
// the index's low three bits, and the blends by the bits above, brought to
// bit 31.
template <int registers>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i lookUp(const Shared& s, __m256i index) {
  const __m256i bit3 = _mm256_slli_epi32(index, 31 - 3);
  __m256i x = blendTop32(_mm256_permutevar8x32_epi32(s.t0, index), _mm256_permutevar8x32_epi32(s.t1, index), bit3);
  if constexpr (registers == 3)
    x = blendTop32(x, _mm256_permutevar8x32_epi32(s.t2, index), _mm256_slli_epi32(index, 31 - 4));
  if constexpr (registers >= 4) {
    const __m256i high =
        blendTop32(_mm256_permutevar8x32_epi32(s.t2, index), _mm256_permutevar8x32_epi32(s.t3, index), bit3);
    x = blendTop32(x, high, _mm256_slli_epi32(index, 31 - 4));
  }
  if constexpr (registers == 5)
    x = blendTop32(x, _mm256_permutevar8x32_epi32(s.t4, index), _mm256_slli_epi32(index, 31 - 5));
  return x;
}

template <int registers>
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
  const __m256i nextPair = _mm256_and_si256(_mm256_srli_epi64(g.x, laneNextShift), _mm256_set1_epi64x(63));
  const __m256i index = _mm256_or_si256(nextPair, _mm256_and_si256(turned, one));
  // The write: the flip bit applied to the head's cell, which the turn
  // took from bit 0 to bit 64 - turn.
  const __m256i flip = _mm256_and_si256(_mm256_srli_epi64(g.x, laneFlipBit), one);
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
  const __m256i growth = _mm256_sub_epi64(s.growthAtTop, _mm256_slli_epi64(g.top, 2));
  g.budget = _mm256_add_epi64(g.budget, _mm256_and_si256(growth, match));
  g.top = _mm256_add_epi64(g.top, match);

  // The next step, if the budget allows it.
  const __m256i empty = _mm256_cmpeq_epi64(g.budget, zero);
  g.budget = _mm256_sub_epi64(g.budget, one);

  // This step's end, the first that applies: the exit, then the output,
  // then the budget; the run's end, if it went on until this step.
  __m256i code = blendTop(_mm256_set1_epi64x(goingOn), codes.budget, empty);
  code = blendTop(code, codes.mismatch, mismatch);
  code = blendTop(code, codes.other, other);
  g.ends = blendTop(g.ends, code, g.ends);

  // The next entry: the frame's own is the lane's alternative.
  g.x = blendTop(lookUp<registers>(s, index), g.own, _mm256_cmpeq_epi64(index, s.frameEntry));
}

// Bit j for lane j of g whose run goes on.
[[gnu::target("avx2"), gnu::always_inline]] inline uint64_t goingLanes(const Group& g) {
  return static_cast<uint64_t>(_mm256_movemask_pd(_mm256_castsi256_pd(g.ends)));
}

// The fields of the entries of alternatives[0..4) of entry i, one to a
// lane (PackedTable::alternativeEntry, PackedEntry::of).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i entriesOf(const uint8_t* alternatives, uint32_t i) {
  int32_t four;
  std::memcpy(&four, alternatives, sizeof four);
  const __m256i k = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(four));
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i write = _mm256_and_si256(k, one);
  const __m256i leftBit = _mm256_and_si256(k, _mm256_set1_epi64x(2));  // 2 for a move L
  // 1 for R, 1 + 31 * 2 = 63 for L.
  const __m256i turn = _mm256_or_si256(one, _mm256_sub_epi64(_mm256_slli_epi64(leftBit, 5), leftBit));
  const __m256i next = _mm256_slli_epi64(_mm256_srli_epi64(k, 2), 1);  // stored doubled
  const uint64_t read = i & 1;
  const __m256i flip = _mm256_xor_si256(write, _mm256_set1_epi64x(static_cast<long long>(read)));
  __m256i fields = _mm256_or_si256(turn, _mm256_slli_epi64(flip, laneFlipBit));
  fields = _mm256_or_si256(fields, _mm256_slli_epi64(write, 7));
  fields =
      _mm256_or_si256(fields, _mm256_set1_epi64x(static_cast<long long>(read << laneReadBit | i << laneIndexShift)));
  return _mm256_or_si256(fields, _mm256_slli_epi64(next, laneNextShift));
}

// The fields of the packed entries entries[0..8), in order, one to each
// 32-bit element: the high halves of the entries.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i fieldsOf(const uint64_t* entries) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + 4));
  // Per 128 bits: a's two high halves, then b's; then the 64-bit pieces in order.
  const __m256i highs =
      _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
  return _mm256_permute4x64_epi64(highs, _MM_SHUFFLE(3, 1, 2, 0));
}

// packLanes[m]: the 32-bit permutation that brings the 64-bit lanes of mask
// m, in order, to the front of a register, and repeats the last of them
// (lane 0 when there is none) behind.
constexpr std::array<std::array<uint32_t, 2 * groupLanes>, 16> packLanes = [] {
  std::array<std::array<uint32_t, 2 * groupLanes>, 16> table{};
  for (uint32_t m = 0; m < 16; ++m) {
    uint32_t lane = 0;
    for (uint32_t to = 0, from = 0; to < groupLanes; ++to) {
      while (from < groupLanes && (m >> from & 1) == 0) ++from;
      if (from < groupLanes) lane = from++;
      table[m][2 * to] = 2 * lane;
      table[m][2 * to + 1] = 2 * lane + 1;
    }
  }
  return table;
}();

// The ends of the lanes of g that have ended, as bits of its lanes, and the
// steps of those that ended by the budget or a mismatch, less one each,
// added to `settledSteps`.
struct GroupEnds {
  uint64_t budget;    // bit j: lane j's run ended by the budget
  uint64_t mismatch;  // bit j: lane j's run ended by a mismatch
};
[[gnu::target("avx2"), gnu::always_inline]] inline GroupEnds groupEnds(const Group& g, __m256i& settledSteps) {
  const __m256i kind = _mm256_and_si256(g.ends, _mm256_set1_epi64x(3));  // goingOn's is 3, neither
  const __m256i budget = _mm256_cmpeq_epi64(kind, _mm256_set1_epi64x(Group::budgetEnd));
  const __m256i mismatch = _mm256_cmpeq_epi64(kind, _mm256_set1_epi64x(Group::mismatchEnd));
  const __m256i settled = _mm256_or_si256(budget, mismatch);
  settledSteps = _mm256_add_epi64(settledSteps, _mm256_and_si256(settled, _mm256_srli_epi64(g.ends, 2)));
  return GroupEnds{static_cast<uint64_t>(_mm256_movemask_pd(_mm256_castsi256_pd(budget))),
                   static_cast<uint64_t>(_mm256_movemask_pd(_mm256_castsi256_pd(mismatch)))};
}

// The ends of the lanes of the first `count` groups that hold lanes of the
// batch: lane j of the groups holds the batch's lane of the j-th bit of
// `held`. Lanes past those have ends of neither kind.
[[gnu::target("avx2,bmi2"), gnu::always_inline]] inline void keepEnds(BatchEnds& ends, const Group* groups,
                                                                      uint32_t count, uint64_t held,
                                                                      __m256i& settledSteps) {
  uint64_t budget = 0, mismatch = 0;
  for (uint32_t n = 0; n < count; ++n) {
    const GroupEnds e = groupEnds(groups[n], settledSteps);
    budget |= e.budget << (n * groupLanes);
    mismatch |= e.mismatch << (n * groupLanes);
  }
  ends.budget |= _pdep_u64(budget, held);
  ends.mismatch |= _pdep_u64(mismatch, held);
}

// Moves the lanes still going, bit j of `going` for lane j, of the first
// `count` groups to the front, in order, and returns how many groups they
// fill. Moving lanes costs about as much as a few steps of all the groups,
// so the batch moves them only when they fit in half the groups or fewer.
// The lanes after them in the last group hold copies of lanes of the batch,
// ended.
[[gnu::target("avx2,popcnt")]] uint32_t regroup(Group* groups, uint32_t count, uint64_t going) {
  uint64_t lanes[batchLanes + groupLanes];
  uint32_t to = 0;
  for (auto field : groupFields) {
    // Each group's lanes go on from where the last ended; the last is
    // stored once more behind, so that every lane read back was written.
    to = 0;
    __m256i packed = _mm256_setzero_si256();
    for (uint32_t n = 0; n < count; ++n) {
      const uint32_t mask = static_cast<uint32_t>(going >> (n * groupLanes) & 15);
      const __m256i order = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(packLanes[mask].data()));
      packed = _mm256_permutevar8x32_epi32(groups[n].*field, order);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + to), packed);
      to += static_cast<uint32_t>(__builtin_popcount(mask));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + to), packed);
    for (uint32_t n = 0; n * groupLanes < to; ++n)
      groups[n].*field = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + n * groupLanes));
  }
  const uint32_t filled = (to + groupLanes - 1) / groupLanes;
  Group& last = groups[filled - 1];
  const __m256i lane = _mm256_setr_epi64x(0, 1, 2, 3);
  const __m256i inLast = _mm256_set1_epi64x(to - (filled - 1) * groupLanes);
  last.ends = _mm256_and_si256(last.ends, _mm256_cmpgt_epi64(inLast, lane));  // 0, an end of neither kind, behind
  return filled;
}

// The batch's lane that lane j of the groups holds: the j-th bit of `held`.
[[gnu::target("bmi2"), gnu::always_inline]] inline uint32_t heldLane(uint64_t held, uint32_t j) {
  return static_cast<uint32_t>(__builtin_ctzll(_pdep_u64(uint64_t{1} << j, held)));
}

// Cuts off the run of lane j of the groups, held for the batch's lane
// `lane`, at the start of its next step, after `steps` steps.
[[gnu::target("avx2")]] void cutOff(BatchEnds& ends, const Group& g, uint32_t j, uint32_t lane, uint32_t steps) {
  uint64_t ring[groupLanes], moved[groupLanes], x[groupLanes], budget[groupLanes], top[groupLanes];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(ring), g.ring);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(moved), g.moved);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(x), g.x);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(budget), g.budget);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(top), g.top);
  ends.cutLane = lane;
  ends.cut = BatchEnds::Cut{ring[j],
                            static_cast<uint32_t>(moved[j] & 31),
                            static_cast<uint32_t>((x[j] >> laneIndexShift) & 62),  // the state of x's own index
                            static_cast<uint32_t>(budget[j] + 1),                  // before the step's unit
                            static_cast<uint32_t>(63 - top[j]),
                            steps};
}

// The runs of a batch in groups of four lanes. `registers` is how many
// registers of eight entries the level's states need.
template <int registers>
[[gnu::target("avx2,bmi2,popcnt")]] BatchEnds runLanes(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes,
                                                       const PackedTable& table, const ExpectedDigits& expected) {
  const uint64_t* entries = reinterpret_cast<const uint64_t*>(table.entries());
  const ExpectedDigits::Window window = expected.windowFrom(f.produced);
  Shared s;
  s.t0 = fieldsOf(entries);
  s.t1 = fieldsOf(entries + 8);
  s.t2 = registers > 2 ? fieldsOf(entries + 16) : s.t0;
  s.t3 = registers > 3 ? fieldsOf(entries + 24) : s.t0;
  s.t4 = registers > 4 ? fieldsOf(entries + 32) : s.t0;
  s.frameEntry = _mm256_set1_epi64x(f.entry);
  s.given = _mm256_set1_epi64x(static_cast<long long>(window.given));
  s.zeroMatches = _mm256_set1_epi64x(static_cast<long long>(window.zeroMatches));
  s.oneMatches = _mm256_set1_epi64x(static_cast<long long>(window.oneMatches));
  // A match at position p adds 4 * (p + 3) (ExpectedDigit::growth).
  s.growthAtTop = _mm256_set1_epi64x(4 * (f.produced + 3 + 63));

  // Lanes past the batch's have ended before the first step.
  uint32_t count = (lanes + groupLanes - 1) / groupLanes;
  Group groups[mostGroups];
  for (uint32_t n = 0; n < count; ++n) {
    Group& g = groups[n];
    g.own = entriesOf(alternatives + n * groupLanes, f.entry);
    g.ring = _mm256_set1_epi64x(static_cast<long long>(f.ring));
    g.x = g.own;
    g.budget = _mm256_set1_epi64x(f.budget);
    g.top = _mm256_set1_epi64x(63);
    const __m256i lane = _mm256_setr_epi64x(n * groupLanes, n * groupLanes + 1, n * groupLanes + 2, n * groupLanes + 3);
    g.ends = _mm256_cmpgt_epi64(_mm256_set1_epi64x(lanes), lane);  // goingOn in the batch's lanes
    g.moved = _mm256_setzero_si256();
  }

  StepCodes codes{_mm256_setzero_si256(), _mm256_set1_epi64x(Group::mismatchEnd), _mm256_set1_epi64x(Group::budgetEnd)};
  BatchEnds ends;
  __m256i settledSteps = _mm256_setzero_si256();
  // The batch's lanes that the groups' lanes hold, in order.
  uint64_t held = (uint64_t{1} << lanes) - 1;
  uint32_t steps = 0;
  while (count > 1) {
    for (uint32_t n = 0; n < count; ++n) step<registers>(groups[n], s, codes);
    codes.next();
    ++steps;
    ends.work += 2 * count;  // a step of four AVX2 lanes weighs as two of eight AVX-512 lanes (BatchEnds::work)
    uint64_t going = 0;
    for (uint32_t n = 0; n < count; ++n) going |= goingLanes(groups[n]) << (n * groupLanes);
    const uint32_t goingCount = static_cast<uint32_t>(__builtin_popcountll(going));
    if (goingCount == 1 && steps < batchStepCap) {
      // One run goes on alone: it is cut off, to go on one step at a time.
      const uint32_t j = static_cast<uint32_t>(__builtin_ctzll(going));
      cutOff(ends, groups[j / groupLanes], j % groupLanes, heldLane(held, j), steps);
      break;
    }
    if (goingCount == 0 || steps == batchStepCap) break;
    if ((goingCount + groupLanes - 1) / groupLanes <= count / 2) {
      keepEnds(ends, groups, count, held, settledSteps);
      held = _pdep_u64(going, held);
      count = regroup(groups, count, going);
    }
  }
  if (count == 1 && ends.cutLane == BatchEnds::noCut) {
    // One group steps on alone, as a copy that the compiler keeps in
    // registers: the array of groups lives in memory, and going through
    // it would add a store and a load to every step's wait.
    Group g = groups[0];
    while (steps < batchStepCap) {
      step<registers>(g, s, codes);
      codes.next();
      ++steps;
      ends.work += 2;
      const uint64_t going = goingLanes(g);
      if ((going & (going - 1)) == 0) {
        if (going != 0 && steps < batchStepCap) {
          const uint32_t j = static_cast<uint32_t>(__builtin_ctzll(going));
          cutOff(ends, g, j, heldLane(held, j), steps);
        }
        break;
      }
    }
    groups[0] = g;
  }
  if (steps == batchStepCap) {
    // The runs still going stop, ending neither way.
    uint64_t going = 0;
    for (uint32_t n = 0; n < count; ++n) going |= goingLanes(groups[n]) << (n * groupLanes);
    ends.capped = _pdep_u64(going, held);
  }
  keepEnds(ends, groups, count, held, settledSteps);
  uint64_t sum[groupLanes];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum), settledSteps);
  ends.settledSteps = static_cast<uint32_t>(sum[0] + sum[1] + sum[2] + sum[3]);
  return ends;
}

}  // namespace

BatchEnds runBatchAvx2(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                       const ExpectedDigits& expected, uint32_t stateLimit) {
  // The highest entry a run can meet is that of the level's last state reading 1.
  const uint32_t entriesUsed = stateLimit + 2;
  if (entriesUsed <= 16) return runLanes<2>(f, alternatives, lanes, table, expected);
  if (entriesUsed <= 24) return runLanes<3>(f, alternatives, lanes, table, expected);
  if (entriesUsed <= 32) return runLanes<4>(f, alternatives, lanes, table, expected);
  return runLanes<5>(f, alternatives, lanes, table, expected);
}

}  // namespace tmguess
#endif
