// Batched runs of a frame's alternatives (ring_batch.h) in up to three
// groups of eight 64-bit lanes of AVX-512 registers. Only the functions of
// this file use AVX-512, each marked for it, so it builds with the rest of
// the program for any x86-64 processor; runBatch calls it only where the
// processor has AVX-512 (simd_path.h).
//
// No stack object is asked for more than the stack's own alignment: GCC does
// not realign Windows stacks, so the vectors go through unaligned loads and
// stores, and on Windows the assembler writes the compiler's aligned moves
// as unaligned ones (src/CMakeLists.txt).
#include "simd/ring_batch_kernels.h"

#if defined(TMGUESS_BATCH_KERNELS)
#include "packed/ring_word.h"

// GCC 12 takes the intrinsics' undefined pass-through operands for values
// used uninitialized; they are not used.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

namespace tmguess {

namespace {

constexpr uint32_t groupLanes = 8;  // the 64-bit lanes of one AVX-512 register
static_assert(batchMatchCap == 64, "the lanes see the given digits through a 64-bit window");

// An entry as the lanes hold it, in one 64-bit word:
//   bits  0..5   turn, as in PackedEntry: a rotation uses only these bits
//   bit   6      flip
//   bit   7      the symbol written
//   bit   8      the symbol read
//   bits 58..63  the next state, stored doubled: the index of its pair of
//                entries, and 0 for an output
// So a step needs no shift to find its turn, and the index of the next
// entry needs no mask.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512i laneEntries(__m512i packed) {
  // The packed entry's offset, 8 times the next state, from bit 3 on.
  return _mm512_ternarylogic_epi64(_mm512_srli_epi64(packed, 32), _mm512_slli_epi64(packed, 64 - 6 - 3),
                                   _mm512_set1_epi64(0x1FF), 0xEC);  // (a & c) | b
}
constexpr int laneNextShift = 58;
constexpr uint64_t laneReadBit = uint64_t{1} << 8;

// What every lane of a batch shares.
struct Shared {
  __m512i t0, t1, t2, t3, t4;  // the table's entries, 8 to a register, as laneEntries makes them
  __m512i frameEntry;          // the frame's entry index
  __m512i given;               // ExpectedDigits::Window::given from the frame's producedCount, in every lane
  __m512i zeroMatches;         // ExpectedDigits::Window::zeroMatches, in every lane
  __m512i oneMatches;          // ExpectedDigits::Window::oneMatches, in every lane
};

// Eight runs of a batch, one to a lane, each as runLane makes it. Lanes go
// on stepping once their runs have ended, to no effect; which runs go on,
// and how those that ended did, is kept in bit masks beside the registers,
// so that the vector units do nothing but steps.
struct Group {
  __m512i own;      // the lane's alternative as an entry
  __m512i ring;     // the tape, a word of ring_word.h
  __m512i x;        // the entry the next step carries out
  __m512i budget;   // stepBudget
  __m512i window;   // bit n set for n outputs matched since the frame: the window's bit for the next output; 0 at batchMatchCap, where none matches nor mismatches
  __m512i growth;   // what the next match adds to the budget
  __m512i moved;    // the head's moves since the frame; only its value mod 32 counts
  __m512i index;    // the index of the entry x
  uint32_t going = 0;         // bit j: lane j's run goes on
  uint32_t budgetEnds = 0;    // bit j: lane j's run ended by the budget
  uint32_t mismatchEnds = 0;  // bit j: lane j's run ended by a mismatch
  uint32_t settledSteps = 0;  // the steps of the runs that ended either way, less one each
};

// Step `steps` (from 0) of the runs of g.
template <int tablePairs>
[[gnu::target("avx512f,avx512dq,popcnt"), gnu::always_inline]] inline void step(Group& g, const Shared& s,
                                                                                uint32_t steps) {
  const __m512i one = _mm512_set1_epi64(1);
  // Carry out x (ring_word.h, packed_table.h). The head's next cell is bit
  // 0 of the ring turned before the write, which moves away from it.
  g.moved = _mm512_add_epi64(g.moved, g.x);  // the bits above the turn add multiples of 64
  const __m512i turned = _mm512_rorv_epi64(g.ring, g.x);
  // The next entry's index: the next state's pair, plus the read.
  const __m512i index = _mm512_ternarylogic_epi64(_mm512_srli_epi64(g.x, laneNextShift), turned, one, 0xF8);  // a | (b & c)
  // The write: the flip bit applied to the head's cell, bit 0.
  g.ring = _mm512_rorv_epi64(_mm512_ternarylogic_epi64(g.ring, _mm512_srli_epi64(g.x, 6), one, 0x78), g.x);
  const __mmask8 exits = _mm512_test_epi64_mask(g.ring, _mm512_set1_epi64(static_cast<long long>(ring::oppositeBit)));

  // An output event: a match grows the budget; a mismatch within the given
  // digits ends the run, and so does the prognosis, as another end.
  const __mmask8 outputs = _mm512_testn_epi64_mask(g.x, _mm512_set1_epi64(~uint64_t{0} << laneNextShift));
  const __mmask8 readOne = _mm512_test_epi64_mask(g.x, _mm512_set1_epi64(laneReadBit));
  const __m512i matches = _mm512_mask_blend_epi64(readOne, s.zeroMatches, s.oneMatches);
  const __mmask8 match = _mm512_mask_test_epi64_mask(outputs, matches, g.window);
  const __mmask8 failed = _kandn_mask8(match, outputs);
  const __mmask8 mismatch = _mm512_mask_test_epi64_mask(failed, s.given, g.window);
  // No ceiling: a budget that a match would take past it is too big to run
  // out within batchStepCap steps either way.
  g.budget = _mm512_mask_add_epi64(g.budget, match, g.budget, g.growth);
  g.growth = _mm512_mask_add_epi64(g.growth, match, g.growth, _mm512_set1_epi64(4));
  g.window = _mm512_mask_add_epi64(g.window, match, g.window, g.window);  // the next bit up

  // The next step, if the budget allows it.
  const __mmask8 empty = _mm512_testn_epi64_mask(g.budget, g.budget);
  g.budget = _mm512_sub_epi64(g.budget, one);

  // The runs this step ends, each by the first end that applies: the exit
  // (an undefined entry also looks like an output), then the output, then
  // the budget.
  const uint32_t stopped = static_cast<uint32_t>(exits) | failed;
  const uint32_t ended = g.going & (stopped | empty);
  const uint32_t byMismatch = ended & mismatch & ~static_cast<uint32_t>(exits);
  const uint32_t byBudget = ended & empty & ~stopped;
  g.mismatchEnds |= byMismatch;
  g.budgetEnds |= byBudget;
  g.settledSteps += static_cast<uint32_t>(__builtin_popcount(byMismatch | byBudget)) * steps;
  g.going &= ~ended;

  // The next entry: the frame's own is the lane's alternative.
  __m512i x = _mm512_permutex2var_epi64(s.t0, index, s.t1);
  if constexpr (tablePairs > 1)
    x = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(index, _mm512_set1_epi64(16)), x,
                                _mm512_permutex2var_epi64(s.t2, index, s.t3));
  if constexpr (tablePairs > 2)
    x = _mm512_mask_permutexvar_epi64(x, _mm512_test_epi64_mask(index, _mm512_set1_epi64(32)), index, s.t4);
  const __mmask8 isFrameEntry = _mm512_cmpeq_epi64_mask(index, s.frameEntry);
  g.index = index;
  g.x = _mm512_mask_mov_epi64(x, isFrameEntry, g.own);
}

// Entry i as the eight alternatives from `alternatives` on would make it,
// one to a lane (PackedTable::alternativeEntry, PackedEntry::of), as
// laneEntries makes it.
[[gnu::target("avx512f,avx512dq"), gnu::always_inline]] inline __m512i entriesOf(const uint8_t* alternatives,
                                                                                 uint32_t i) {
  const __m512i k = _mm512_cvtepu8_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alternatives)));
  const __m512i one = _mm512_set1_epi64(1);
  const __m512i write = _mm512_and_si512(k, one);
  const __m512i left = _mm512_and_si512(_mm512_srli_epi64(k, 1), one);
  const __m512i turn = _mm512_add_epi64(one, _mm512_mullo_epi64(left, _mm512_set1_epi64(ring::turnLeft - ring::turnRight)));
  const __m512i next = _mm512_slli_epi64(_mm512_srli_epi64(k, 2), 1);  // stored doubled
  const uint64_t read = i & 1;
  const __m512i flip = _mm512_xor_si512(write, _mm512_set1_epi64(static_cast<long long>(read)));
  __m512i fields = _mm512_or_si512(turn, _mm512_slli_epi64(flip, 6));
  fields = _mm512_or_si512(fields, _mm512_slli_epi64(write, 7));
  fields = _mm512_or_si512(fields, _mm512_set1_epi64(static_cast<long long>(read << 8)));
  return _mm512_or_si512(fields, _mm512_slli_epi64(next, laneNextShift));
}

// Cuts off the run of lane `alone` of group g, at the start of its next
// step, after `steps` steps; `lane` is its lane in the batch.
[[gnu::target("avx512f,avx512dq")]] void cutOff(BatchEnds& ends, const Group& g, uint32_t alone, uint32_t lane,
                                                uint32_t steps) {
  uint64_t ring[groupLanes], moved[groupLanes], index[groupLanes], budget[groupLanes], window[groupLanes];
  _mm512_storeu_si512(ring, g.ring);
  _mm512_storeu_si512(moved, g.moved);
  _mm512_storeu_si512(index, g.index);
  _mm512_storeu_si512(budget, g.budget);
  _mm512_storeu_si512(window, g.window);
  const uint32_t j = static_cast<uint32_t>(__builtin_ctz(alone));
  ends.cutLane = lane;
  ends.cut = BatchEnds::Cut{ring[j],
                            static_cast<uint32_t>(moved[j] & 31),
                            static_cast<uint32_t>(index[j] & ~uint64_t{1}),
                            static_cast<uint32_t>(budget[j] + 1),  // before the step's unit
                            window[j] == 0 ? batchMatchCap : static_cast<uint32_t>(__builtin_ctzll(window[j])),
                            steps};
}

// The lanes `fromA` of a, then the lanes `fromB` of b, in the lanes
// `fromA` and `afterA` of one register, 0 in the others.
[[gnu::target("avx512f,avx512dq"), gnu::always_inline]] inline __m512i merged(__m512i a, __mmask8 fromA, __m512i b,
                                                                              __mmask8 fromB, __mmask8 afterA) {
  return _mm512_mask_expand_epi64(_mm512_maskz_compress_epi64(fromA, a), afterA, _mm512_maskz_compress_epi64(fromB, b));
}

// The lanes of groups a and b still going, at most eight in all, as one
// group, in order; its other lanes have ended.
[[gnu::target("avx512f,avx512dq,popcnt"), gnu::always_inline]] inline Group merged(const Group& a, const Group& b) {
  const __mmask8 fromA = static_cast<__mmask8>(a.going);
  const __mmask8 fromB = static_cast<__mmask8>(b.going);
  const uint32_t inA = static_cast<uint32_t>(__builtin_popcount(fromA));
  const uint32_t going = inA + static_cast<uint32_t>(__builtin_popcount(fromB));
  const __mmask8 afterA = static_cast<__mmask8>(((1u << going) - 1) & ~((1u << inA) - 1));
  Group g;
  g.own = merged(a.own, fromA, b.own, fromB, afterA);
  g.ring = merged(a.ring, fromA, b.ring, fromB, afterA);
  g.x = merged(a.x, fromA, b.x, fromB, afterA);
  g.budget = merged(a.budget, fromA, b.budget, fromB, afterA);
  g.window = merged(a.window, fromA, b.window, fromB, afterA);
  g.growth = merged(a.growth, fromA, b.growth, fromB, afterA);
  g.moved = merged(a.moved, fromA, b.moved, fromB, afterA);
  g.index = merged(a.index, fromA, b.index, fromB, afterA);
  g.going = (1u << going) - 1;
  return g;
}

// Steps the groups together, so that each fills the others' waits, until
// no more than eight of their runs go on; returns the steps made.
template <int tablePairs, class... More>
[[gnu::target("avx512f,avx512dq,popcnt"), gnu::always_inline]] inline uint32_t stepTogether(const Shared& s, Group& a,
                                                                                           Group& b, More&... more) {
  uint32_t steps = 0;
  while (steps < batchStepCap) {
    step<tablePairs>(a, s, steps);
    step<tablePairs>(b, s, steps);
    (step<tablePairs>(more, s, steps), ...);
    ++steps;
    if (__builtin_popcount(a.going) + __builtin_popcount(b.going) + (0 + ... + __builtin_popcount(more.going)) <=
        static_cast<int>(groupLanes))
      break;
  }
  return steps;
}

// The ends of the first `count` groups, stepped together `steps` steps, in
// `ends`; returns the batch's lanes still going.
[[gnu::target("avx512f")]] uint32_t keepGroupEnds(BatchEnds& ends, const Group* groups, uint32_t count,
                                                  uint32_t steps) {
  uint32_t going = 0;
  ends.work = count * steps;
  for (uint32_t n = 0; n < count; ++n) {
    ends.budget |= groups[n].budgetEnds << n * groupLanes;
    ends.mismatch |= groups[n].mismatchEnds << n * groupLanes;
    ends.settledSteps += groups[n].settledSteps;
    going |= groups[n].going << n * groupLanes;
  }
  return going;
}

// The runs of a batch in up to three groups of eight lanes, stepped
// together until no more than eight runs go on: those are gathered in one
// group, which steps on alone. `tablePairs` is how many 16-entry halves of
// the table the level's states need.
template <int tablePairs>
[[gnu::target("avx512f,avx512dq,popcnt,bmi2")]] BatchEnds runLanes(const FastFrame& f, const uint8_t* alternatives,
                                                                   uint32_t lanes, const PackedTable& table,
                                                                   const ExpectedDigits& expected) {
  const uint64_t* entries = reinterpret_cast<const uint64_t*>(table.entries());
  const ExpectedDigits::Window window = expected.windowFrom(f.produced);
  Shared s;
  s.t0 = laneEntries(_mm512_loadu_si512(entries));
  s.t1 = laneEntries(_mm512_loadu_si512(entries + 8));
  s.t2 = tablePairs > 1 ? laneEntries(_mm512_loadu_si512(entries + 16)) : s.t0;
  s.t3 = tablePairs > 1 ? laneEntries(_mm512_loadu_si512(entries + 24)) : s.t0;
  s.t4 = tablePairs > 2 ? laneEntries(_mm512_loadu_si512(entries + 32)) : s.t0;
  s.frameEntry = _mm512_set1_epi64(f.entry);
  s.given = _mm512_set1_epi64(static_cast<long long>(window.given));
  s.zeroMatches = _mm512_set1_epi64(static_cast<long long>(window.zeroMatches));
  s.oneMatches = _mm512_set1_epi64(static_cast<long long>(window.oneMatches));

  // Lanes without a run have ended before the first step.
  const uint32_t count = (lanes + groupLanes - 1) / groupLanes;
  Group groups[batchLanesAvx512 / groupLanes];
  for (uint32_t n = 0; n < count; ++n) {
    Group& g = groups[n];
    g.own = entriesOf(alternatives + n * groupLanes, f.entry);
    g.ring = _mm512_set1_epi64(static_cast<long long>(f.ring));
    g.x = g.own;
    g.budget = _mm512_set1_epi64(f.budget);
    g.window = _mm512_set1_epi64(1);
    // A match at position p adds 4 * (p + 3) (ExpectedDigit::growth).
    g.growth = _mm512_set1_epi64(4 * (f.produced + 3));
    g.moved = _mm512_setzero_si512();
    g.index = _mm512_setzero_si512();
    const uint32_t inGroup = lanes - n * groupLanes;
    g.going = inGroup >= groupLanes ? 0xFF : (1u << inGroup) - 1;
  }

  BatchEnds ends;
  uint32_t steps = 0;
  Group& g = groups[0];
  // The batch's lanes that the lanes of g hold, in order.
  uint32_t held = 0xFF;
  if (count == 3) {
    steps = stepTogether<tablePairs>(s, groups[0], groups[1], groups[2]);
    held = keepGroupEnds(ends, groups, 3, steps);
    g = merged(merged(groups[0], groups[1]), groups[2]);
  } else if (count == 2) {
    steps = stepTogether<tablePairs>(s, groups[0], groups[1]);
    held = keepGroupEnds(ends, groups, 2, steps);
    g = merged(groups[0], groups[1]);
  }
  for (; steps < batchStepCap; ++steps) {
    const uint32_t going = g.going;
    if (going == 0) break;
    if ((going & (going - 1)) == 0 && steps != 0) {
      // One run goes on alone: it is cut off, to go on one step at a time.
      // (Before the first step there is no state to cut it off in: that
      // step carries out the frame's own entry, read before the frame.)
      cutOff(ends, g, going, static_cast<uint32_t>(__builtin_ctz(_pdep_u32(going, held))), steps);
      break;
    }
    step<tablePairs>(g, s, steps);
    ++ends.work;
  }
  ends.budget |= _pdep_u32(g.budgetEnds, held);
  ends.mismatch |= _pdep_u32(g.mismatchEnds, held);
  ends.settledSteps += g.settledSteps;
  return ends;
}

}  // namespace

BatchEnds runBatchAvx512(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                         const ExpectedDigits& expected, uint32_t stateLimit) {
  // The highest entry a run can meet is that of the level's last state reading 1.
  const uint32_t entriesUsed = stateLimit + 2;
  if (entriesUsed <= 16) return runLanes<1>(f, alternatives, lanes, table, expected);
  if (entriesUsed <= 32) return runLanes<2>(f, alternatives, lanes, table, expected);
  return runLanes<3>(f, alternatives, lanes, table, expected);
}

}  // namespace tmguess

#pragma GCC diagnostic pop
#endif
