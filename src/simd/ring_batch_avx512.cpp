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

constexpr uint32_t groupLanes = 8;    // the 64-bit lanes of one AVX-512 register
constexpr uint32_t groupsAtOnce = 3;  // the groups a batch steps together, all in registers
static_assert(batchMatchCap == 64, "the lanes see the given digits through a 64-bit window");

// An entry as the lanes hold it, in one 64-bit word:
//   bits  0..5   turn, as in PackedEntry: a rotation uses only these bits
//   bit   6      flip
//   bits 32..57  all set: the step's unit of the budget, -1 in the budget
//                field of Group::movedBudget
//   bits 58..63  the next state, stored doubled: the index of its pair of
//                entries, and 0 for an output
// So a step needs no shift to find its turn, the index of the next entry
// needs no mask, and one addition counts both the head's moves and the
// step's unit. The symbol an entry reads is bit 0 of its index.
constexpr int laneNextShift = 58;
constexpr int budgetShift = 32;  // the budget field of Group::movedBudget, bits 32..57
constexpr uint64_t stepUnit = ((uint64_t{1} << (laneNextShift - budgetShift)) - 1) << budgetShift;
constexpr uint64_t budgetSpent = uint64_t{1} << (laneNextShift - 1);  // the budget field's sign
// A frame's budget (16 bits) and the growth of batchMatchCap matches at the
// Row's last positions stay clear of the sign; so do the steps a lane makes
// below 0 after its run has ended.
static_assert(0xFFFF + batchMatchCap * 4 * (rowLength + batchMatchCap + 3) < (budgetSpent >> budgetShift) / 2,
              "the budget field holds every budget a lane can reach");
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512i laneEntries(__m512i packed) {
  // The packed entry's offset, 8 times the next state, from bit 3 on.
  const __m512i fields = _mm512_ternarylogic_epi64(_mm512_srli_epi64(packed, 32), _mm512_slli_epi64(packed, 64 - 6 - 3),
                                                   _mm512_set1_epi64(0x7F), 0xEC);  // (a & c) | b
  return _mm512_or_si512(fields, _mm512_set1_epi64(static_cast<long long>(stepUnit)));
}

// What every lane of a batch shares.
struct Shared {
  __m512i t0, t1, t2, t3, t4;  // the table's entries, 8 to a register, as laneEntries makes them
  __m512i frameEntry;          // the frame's entry index
  __m512i given;               // ExpectedDigits::Window::given from the frame's producedCount, in every lane
  // ExpectedDigits::Window::zeroMatches in the even lanes, oneMatches in
  // the odd ones: lane n holds the window for a read of n & 1.
  __m512i matchesByRead;
  // The steps' constants, made once.
  __m512i one;         // 1
  __m512i growthStep;  // what each match adds to the next one's growth, 4, in the budget field
  __m512i spent;       // budgetSpent
  __m512i opposite;    // ring::oppositeBit
  __m512i nextState;   // a lane entry's bits of the next state
  __m512i secondHalf;  // an index's bit for the table's second 16 entries
  __m512i thirdHalf;   // an index's bit for its third
};

// Eight runs of a batch, one to a lane, each as runLane makes it. Lanes go
// on stepping once their runs have ended, to no effect; which runs go on,
// and how those that ended did, is kept in bit masks beside the registers
// (LaneEnds), so that the vector units do nothing but steps.
struct Group {
  __m512i own;   // the lane's alternative as an entry
  __m512i ring;  // the tape, a word of ring_word.h
  __m512i x;     // the entry the next step carries out
  // Bits 0..31: the head's moves since the frame, of which only the value
  // mod 32 counts. Bits 32..57, the budget field: stepBudget, a 26-bit count
  // that goes below 0 (budgetSpent) when the budget does not allow a step.
  // Bits 58..63 hold nothing.
  __m512i movedBudget;
  __m512i window;  // bit n set for n outputs matched since the frame: the window's bit for the next output; 0 at
                   // batchMatchCap, where none matches nor mismatches
  __m512i growth;  // what the next match adds to the budget, in the budget field
  __m512i index;   // the index of the entry x; bit 0 is the symbol x reads
};

// What a step of the lanes side by side says of their runs' ends: bit j for
// lane j, lane n of the group stepped nth as bit 8n + j.
struct StepEnds {
  uint32_t exits = 0;     // an undefined entry or the span limit was met
  uint32_t failed = 0;    // an output that did not match (past the given digits, or none left to match)
  uint32_t mismatch = 0;  // an output that differs from a given digit
  uint32_t empty = 0;     // the budget does not allow the next step
};

// The ends of one group's step, in general registers at once: in the loop
// of one group GCC would otherwise keep a mask in a mask register, spill it
// as a byte and read it back as a word, which the processor cannot forward
// from the store.
inline StepEnds ofOneGroup(StepEnds ends) {
  asm("" : "+r"(ends.exits), "+r"(ends.failed), "+r"(ends.mismatch), "+r"(ends.empty));
  return ends;
}

// The ends of group n's step, as bits 8n to 8n + 7 of `all`.
inline void place(StepEnds& all, const StepEnds& group, uint32_t n) {
  all.exits |= group.exits << n * groupLanes;
  all.failed |= group.failed << n * groupLanes;
  all.mismatch |= group.mismatch << n * groupLanes;
  all.empty |= group.empty << n * groupLanes;
}

// Which runs of lanes stepped side by side go on, and how those that ended
// did, bit j for lane j as in StepEnds.
struct LaneEnds {
  uint32_t going = 0;         // bit j: lane j's run goes on
  uint32_t budgetEnds = 0;    // bit j: lane j's run ended by the budget
  uint32_t mismatchEnds = 0;  // bit j: lane j's run ended by a mismatch
  // The runs that had ended either way after each step, summed over the
  // steps: a run that ended in step s (from 0) of t steps counts t - s, so
  // the sum of their steps needs no multiplication in the step loop.
  uint32_t settledSum = 0;

  // Takes in one step's ends. Each run ends by the first end that applies:
  // the exit (an undefined entry also looks like an output), then the
  // output, then the budget.
  void add(const StepEnds& step) {
    const uint32_t stopped = step.exits | step.failed;
    const uint32_t ended = going & (stopped | step.empty);
    budgetEnds |= ended & step.empty & ~stopped;
    mismatchEnds |= ended & step.mismatch & ~step.exits;
    going &= ~ended;
    settledSum += static_cast<uint32_t>(__builtin_popcount(budgetEnds | mismatchEnds));
  }
  // The steps of the runs that ended either way, less one each, when `steps`
  // steps have been taken in since `going` was set.
  uint32_t settledSteps(uint32_t steps) const {
    return steps * static_cast<uint32_t>(__builtin_popcount(budgetEnds | mismatchEnds)) - settledSum;
  }
};

// A step of the runs of g.
template <int tablePairs>
[[gnu::target("avx512f,avx512dq,popcnt"), gnu::always_inline]] inline StepEnds step(Group& g, const Shared& s) {
  const __m512i one = s.one;
  // Carry out x (ring_word.h, packed_table.h). The head's next cell is bit
  // 0 of the ring turned before the write, which moves away from it.
  // The move, and the step's unit of the budget: the bits of x from the
  // turn to bit 31 add multiples of 64 to the moves, the bits above the
  // budget field go above it.
  g.movedBudget = _mm512_add_epi64(g.movedBudget, g.x);
  const __m512i turned = _mm512_rorv_epi64(g.ring, g.x);
  // The next entry's index: the next state's pair, plus the read.
  const __m512i index =
      _mm512_ternarylogic_epi64(_mm512_srli_epi64(g.x, laneNextShift), turned, one, 0xF8);  // a | (b & c)
  // The write: the flip bit applied to the head's cell, bit 0.
  g.ring = _mm512_rorv_epi64(_mm512_ternarylogic_epi64(g.ring, _mm512_srli_epi64(g.x, 6), one, 0x78), g.x);
  const __mmask8 exits = _mm512_test_epi64_mask(g.ring, s.opposite);

  // An output event: a match grows the budget; a mismatch within the given
  // digits ends the run, and so does the prognosis, as another end.
  const __mmask8 outputs = _mm512_testn_epi64_mask(g.x, s.nextState);
  // The window of the digit x reads, picked by bit 0 of x's index: one
  // permutation, where a select by the read would take three operations.
  const __m512i matches = _mm512_permutexvar_epi64(g.index, s.matchesByRead);
  const __mmask8 match = _mm512_mask_test_epi64_mask(outputs, matches, g.window);
  const __mmask8 failed = _kandn_mask8(match, outputs);
  const __mmask8 mismatch = _mm512_mask_test_epi64_mask(failed, s.given, g.window);
  // No ceiling: a budget that a match would take past it is too big to run
  // out within batchStepCap steps either way.
  g.movedBudget = _mm512_mask_add_epi64(g.movedBudget, match, g.movedBudget, g.growth);
  g.growth = _mm512_mask_add_epi64(g.growth, match, g.growth, s.growthStep);
  g.window = _mm512_mask_add_epi64(g.window, match, g.window, g.window);  // the next bit up

  // The next step, if the budget allows it: the budget before the step's
  // unit was not 0.
  const __mmask8 empty = _mm512_test_epi64_mask(g.movedBudget, s.spent);

  // The next entry: the frame's own is the lane's alternative.
  __m512i x = _mm512_permutex2var_epi64(s.t0, index, s.t1);
  if constexpr (tablePairs > 1)
    x = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(index, s.secondHalf), x,
                                _mm512_permutex2var_epi64(s.t2, index, s.t3));
  if constexpr (tablePairs > 2)
    x = _mm512_mask_permutexvar_epi64(x, _mm512_test_epi64_mask(index, s.thirdHalf), index, s.t4);
  const __mmask8 isFrameEntry = _mm512_cmpeq_epi64_mask(index, s.frameEntry);
  g.index = index;
  g.x = _mm512_mask_mov_epi64(x, isFrameEntry, g.own);
  return StepEnds{exits, failed, mismatch, empty};
}

// Entry i as the eight alternatives from `alternatives` on would make it,
// one to a lane (PackedTable::alternativeEntry, PackedEntry::of), as
// laneEntries makes it.
[[gnu::target("avx512f,avx512dq"), gnu::always_inline]] inline __m512i entriesOf(const uint8_t* alternatives,
                                                                                 uint32_t i) {
  const __m512i k = _mm512_cvtepu8_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alternatives)));
  const __m512i one = _mm512_set1_epi64(1);
  const __m512i write = _mm512_and_si512(k, one);
  const __m512i turn = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(k, _mm512_set1_epi64(2)),
                                               _mm512_set1_epi64(ring::turnRight), _mm512_set1_epi64(ring::turnLeft));
  const __m512i next = _mm512_slli_epi64(_mm512_srli_epi64(k, 2), 1);  // stored doubled
  const uint64_t read = i & 1;
  const __m512i flip = _mm512_xor_si512(write, _mm512_set1_epi64(static_cast<long long>(read)));
  const __m512i fields = _mm512_ternarylogic_epi64(
      turn, _mm512_slli_epi64(flip, 6), _mm512_set1_epi64(static_cast<long long>(stepUnit)), 0xFE);  // a | b | c
  return _mm512_or_si512(fields, _mm512_slli_epi64(next, laneNextShift));
}

// Cuts off the run of lane `alone` of group g, at the start of its next
// step, after `steps` steps; `lane` is its lane in the batch.
[[gnu::target("avx512f,avx512dq")]] void cutOff(BatchEnds& ends, const Group& g, uint32_t alone, uint32_t lane,
                                                uint32_t steps) {
  uint64_t ring[groupLanes], movedBudget[groupLanes], index[groupLanes], window[groupLanes];
  _mm512_storeu_si512(ring, g.ring);
  _mm512_storeu_si512(movedBudget, g.movedBudget);
  _mm512_storeu_si512(index, g.index);
  _mm512_storeu_si512(window, g.window);
  const uint32_t j = static_cast<uint32_t>(__builtin_ctz(alone));
  ends.cutLane = lane;
  ends.cut = BatchEnds::Cut{ring[j], static_cast<uint32_t>(movedBudget[j] & 31),
                            static_cast<uint32_t>(index[j] & ~uint64_t{1}),
                            // before the step's unit
                            static_cast<uint32_t>(((movedBudget[j] & stepUnit) >> budgetShift) + 1),
                            window[j] == 0 ? batchMatchCap : static_cast<uint32_t>(__builtin_ctzll(window[j])), steps};
}

// Where each lane of the group that gathers the runs still going of the
// first `count` groups (two or three; bits 8n on of `going` for group n)
// finds its run, in order: lane n of group g as 8g + n; lanes past the runs
// still going read 0.
template <int count>
[[gnu::target("avx512f,avx512dq,popcnt"), gnu::always_inline]] inline __m512i sourceLanes(uint32_t going) {
  const __m512i lane = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
  __m512i from = _mm512_maskz_compress_epi64(static_cast<__mmask8>(going), lane);
  uint32_t before = static_cast<uint32_t>(__builtin_popcount(going & 0xFF));
  for (uint32_t n = 1; n < count; ++n) {
    const uint32_t in = static_cast<uint32_t>(__builtin_popcount((going >> n * groupLanes) & 0xFF));
    const __m512i lanes = _mm512_add_epi64(lane, _mm512_set1_epi64(n * groupLanes));
    from = _mm512_mask_expand_epi64(from, static_cast<__mmask8>(((1u << (before + in)) - 1) & ~((1u << before) - 1)),
                                    _mm512_maskz_compress_epi64(static_cast<__mmask8>(going >> n * groupLanes), lanes));
    before += in;
  }
  return from;
}

// The lanes `from` (sourceLanes) of a, b and c, as one register; lanes
// `live` only, 0 in the others.
template <int count>
[[gnu::target("avx512f,avx512dq"), gnu::always_inline]] inline __m512i gathered(__m512i a, __m512i b, __m512i c,
                                                                                __m512i from, __mmask8 live,
                                                                                __mmask8 fromC) {
  const __m512i ab = _mm512_maskz_permutex2var_epi64(live, a, from, b);
  if constexpr (count == 3) return _mm512_mask_permutexvar_epi64(ab, fromC, from, c);
  return ab;
}

// The runs still going of groups a, b and (with three groups) c, at most
// eight in all (`going` as in sourceLanes), as one group, in order. One
// permutation per register takes each run from where it is.
template <int count>
[[gnu::target("avx512f,avx512dq,popcnt"), gnu::always_inline]] inline Group gathered(const Group& a, const Group& b,
                                                                                     const Group& c, uint32_t going) {
  const __m512i from = sourceLanes<count>(going);
  const __mmask8 live = static_cast<__mmask8>((1u << __builtin_popcount(going)) - 1);
  const __mmask8 fromC = _mm512_cmpge_epu64_mask(from, _mm512_set1_epi64(2 * groupLanes));
  Group g;
  g.own = gathered<count>(a.own, b.own, c.own, from, live, fromC);
  g.ring = gathered<count>(a.ring, b.ring, c.ring, from, live, fromC);
  g.x = gathered<count>(a.x, b.x, c.x, from, live, fromC);
  g.movedBudget = gathered<count>(a.movedBudget, b.movedBudget, c.movedBudget, from, live, fromC);
  g.window = gathered<count>(a.window, b.window, c.window, from, live, fromC);
  g.growth = gathered<count>(a.growth, b.growth, c.growth, from, live, fromC);
  g.index = gathered<count>(a.index, b.index, c.index, from, live, fromC);
  return g;
}

// The group of the batch's lanes from `first` on, before their first step.
[[gnu::target("avx512f,avx512dq"), gnu::always_inline]] inline Group startingGroup(const FastFrame& f,
                                                                                   const uint8_t* alternatives,
                                                                                   uint32_t first) {
  Group g;
  g.own = entriesOf(alternatives + first, f.entry);
  g.ring = _mm512_set1_epi64(static_cast<long long>(f.ring));
  g.x = g.own;
  g.movedBudget = _mm512_set1_epi64(static_cast<long long>(uint64_t{f.budget} << budgetShift));
  g.window = _mm512_set1_epi64(1);
  // A match at position p adds 4 * (p + 3) (ExpectedDigit::growth).
  g.growth = _mm512_set1_epi64(static_cast<long long>(uint64_t{4} * (f.produced + 3) << budgetShift));
  g.index = _mm512_set1_epi64(f.entry);  // the frame's entry, which the first step carries out
  return g;
}

// Steps the groups together, so that each fills the others' waits, until
// no more than eight of their runs go on, or for `most` steps; returns the
// steps made. The ends of group n's lanes are bits 8n on of `lanes`.
template <int tablePairs, class... More>
[[gnu::target("avx512f,avx512dq,popcnt"), gnu::always_inline]] inline uint32_t stepTogether(const Shared& s,
                                                                                            LaneEnds& lanes,
                                                                                            uint32_t most, Group& a,
                                                                                            Group& b, More&... more) {
  uint32_t steps = 0;
  while (steps < most) {
    StepEnds all = step<tablePairs>(a, s);
    place(all, step<tablePairs>(b, s), 1);
    uint32_t n = 2;
    (place(all, step<tablePairs>(more, s), n++), ...);
    lanes.add(all);
    ++steps;
    if (__builtin_popcount(lanes.going) <= static_cast<int>(groupLanes)) break;
  }
  return steps;
}

// The batch's lanes the groups hold, and the step each run started at. The
// groups take the batch's first 24 lanes; whenever the runs still going fit
// in one group, they are gathered there and the other groups take the
// next lanes (a refill), so that a batch of up to 48 keeps them busy.
struct HeldLanes {
  static constexpr uint32_t mostTakings = batchLanes / groupLanes;
  uint64_t held = 0;                   // the batch's lanes that the occupied lanes of the groups hold, in order
  uint32_t occupied = 0;               // bit 8n + j: lane j of group n holds a run of the batch
  uint32_t next = 0;                   // the batch's first lane no group has taken yet
  uint32_t takings = 0;                // how many takings there were, 1..mostTakings
  uint32_t capped = 0;                 // the takings whose runs have had their batchStepCap steps, 0..takings
  uint64_t taken[mostTakings] = {};    // the batch's lanes of each taking (the first at the start)
  uint32_t takenAt[mostTakings] = {};  // the step each taking came before

  // The lanes of the groups (as `occupied`) that hold the batch's lanes `batch`.
  [[gnu::target("bmi2"), gnu::always_inline]] uint32_t groupLanesOf(uint64_t batch) const {
    return _pdep_u32(static_cast<uint32_t>(_pext_u64(batch, held)), occupied);
  }
  // The batch's lanes that the lanes `lanes` of the groups hold.
  [[gnu::target("bmi2"), gnu::always_inline]] uint64_t batchLanesOf(uint32_t lanes) const {
    return _pdep_u64(_pext_u32(lanes, occupied), held);
  }
  // The step at which the runs of the oldest taking not yet capped have had
  // batchStepCap steps, and stop, ending neither way.
  uint32_t capAt() const { return capped < takings ? takenAt[capped] + batchStepCap : ~0u; }
  // Those runs stop: returns the lanes of the groups that hold them.
  [[gnu::target("bmi2")]] uint32_t capOff() { return groupLanesOf(taken[capped++]); }
  // The step the run of the batch's lane `lane` started at.
  uint32_t startOf(uint64_t lane) const {
    uint32_t n = 0;
    while ((taken[n] & lane) == 0) ++n;
    return takenAt[n];
  }
  // Takes the batch's next lanes, up to eight, into group n, empty before;
  // `steps` is the step they come before.
  void take(uint32_t n, uint32_t lanes, uint32_t steps) {
    const uint32_t fresh = lanes - next < groupLanes ? lanes - next : groupLanes;
    const uint64_t batch = ((uint64_t{1} << fresh) - 1) << next;
    if (takings == 0 || takenAt[takings - 1] != steps) takenAt[takings++] = steps;
    taken[takings - 1] |= batch;
    held |= batch;
    occupied |= ((1u << fresh) - 1) << n * groupLanes;
    next += fresh;
  }
};

// The ends in `lanes`, of the groups' lanes as `h` holds them, kept in
// `ends` as the batch's; `steps` is the steps made so far.
[[gnu::target("bmi2,popcnt"), gnu::always_inline]] inline void keepEnds(BatchEnds& ends, const LaneEnds& lanes,
                                                                        const HeldLanes& h, uint32_t steps) {
  ends.budget |= h.batchLanesOf(lanes.budgetEnds);
  ends.mismatch |= h.batchLanesOf(lanes.mismatchEnds);
  ends.settledSteps += lanes.settledSteps(steps);
}

// The runs of the oldest taking not yet capped have had batchStepCap steps:
// those still going stop, ending neither way.
[[gnu::target("bmi2"), gnu::always_inline]] inline void capOff(BatchEnds& ends, LaneEnds& lanes, HeldLanes& h) {
  const uint32_t off = h.capOff();
  ends.capped |= h.batchLanesOf(off & lanes.going);
  lanes.going &= ~off;
}

// What the lanes of a batch of frame f share.
template <int tablePairs>
[[gnu::target("avx512f,avx512dq"), gnu::always_inline]] inline Shared sharedOf(const FastFrame& f,
                                                                               const PackedTable& table,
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
  s.matchesByRead =
      _mm512_set_epi64(static_cast<long long>(window.oneMatches), static_cast<long long>(window.zeroMatches),
                       static_cast<long long>(window.oneMatches), static_cast<long long>(window.zeroMatches),
                       static_cast<long long>(window.oneMatches), static_cast<long long>(window.zeroMatches),
                       static_cast<long long>(window.oneMatches), static_cast<long long>(window.zeroMatches));
  s.one = _mm512_set1_epi64(1);
  s.growthStep = _mm512_set1_epi64(static_cast<long long>(uint64_t{4} << budgetShift));
  s.spent = _mm512_set1_epi64(static_cast<long long>(budgetSpent));
  s.opposite = _mm512_set1_epi64(static_cast<long long>(ring::oppositeBit));
  s.nextState = _mm512_set1_epi64(static_cast<long long>(~uint64_t{0} << laneNextShift));
  s.secondHalf = _mm512_set1_epi64(16);
  s.thirdHalf = _mm512_set1_epi64(32);
  return s;
}

// The runs of a batch of up to 24 lanes in up to three groups of eight
// lanes, stepped together until no more than eight runs go on: those are
// gathered in one group, which steps on alone. `tablePairs` is how many
// 16-entry halves of the table the level's states need.
template <int tablePairs>
[[gnu::target("avx512f,avx512dq,popcnt,bmi2")]] BatchEnds runLanes(const FastFrame& f, const uint8_t* alternatives,
                                                                   uint32_t lanes, const PackedTable& table,
                                                                   const ExpectedDigits& expected) {
  const Shared s = sharedOf<tablePairs>(f, table, expected);

  // Lanes without a run have ended before the first step.
  const uint32_t count = (lanes + groupLanes - 1) / groupLanes;
  Group groups[groupsAtOnce];
  for (uint32_t n = 0; n < count; ++n) groups[n] = startingGroup(f, alternatives, n * groupLanes);

  BatchEnds ends;
  uint32_t steps = 0;
  Group& g = groups[0];
  // The runs of g's lanes, and the batch's lanes they hold, in order.
  LaneEnds alone;
  alone.going = (1u << lanes) - 1;
  uint32_t held = 0xFF;
  if (count > 1) {
    LaneEnds together;
    together.going = alone.going;
    if (count == 3) {
      steps = stepTogether<tablePairs>(s, together, batchStepCap, groups[0], groups[1], groups[2]);
      g = gathered<3>(groups[0], groups[1], groups[2], together.going);
    } else {
      steps = stepTogether<tablePairs>(s, together, batchStepCap, groups[0], groups[1]);
      g = gathered<2>(groups[0], groups[1], groups[1], together.going);
    }
    ends.work = count * steps;
    ends.budget = together.budgetEnds;
    ends.mismatch = together.mismatchEnds;
    ends.settledSteps = together.settledSteps(steps);
    held = together.going;
    alone.going = (1u << __builtin_popcount(held)) - 1;
  }
  const uint32_t first = steps;
  for (; steps < batchStepCap; ++steps) {
    const uint32_t going = alone.going;
    if (going == 0) break;
    if ((going & (going - 1)) == 0 && steps != 0) {
      // One run goes on alone: it is cut off, to go on one step at a time.
      // (Before the first step there is no state to cut it off in: that
      // step carries out the frame's own entry, read before the frame.)
      cutOff(ends, g, going, static_cast<uint32_t>(__builtin_ctz(_pdep_u32(going, held))), steps);
      break;
    }
    alone.add(step<tablePairs>(g, s));
  }
  ends.work += steps - first;
  ends.budget |= _pdep_u32(alone.budgetEnds, held);
  ends.mismatch |= _pdep_u32(alone.mismatchEnds, held);
  if (steps == batchStepCap) ends.capped = _pdep_u32(alone.going, held);
  ends.settledSteps += alone.settledSteps(steps);
  return ends;
}

// The runs of a batch in up to three groups of eight lanes (HeldLanes),
// stepped together until no more than eight runs go on: those are gathered
// in one group, and the others take the batch's next lanes; once no lanes
// are left, that one group steps on alone. `tablePairs` is how many
// 16-entry halves of the table the level's states need.
template <int tablePairs>
[[gnu::target("avx512f,avx512dq,popcnt,bmi2")]] BatchEnds streamLanes(const FastFrame& f, const uint8_t* alternatives,
                                                                      uint32_t lanes, const PackedTable& table,
                                                                      const ExpectedDigits& expected) {
  const Shared s = sharedOf<tablePairs>(f, table, expected);

  // The batch has more lanes than the three groups take at first.
  BatchEnds ends;
  HeldLanes h;
  uint32_t steps = 0;
  Group a = startingGroup(f, alternatives, 0);
  Group b = startingGroup(f, alternatives, groupLanes);
  Group c = startingGroup(f, alternatives, 2 * groupLanes);
  for (uint32_t n = 0; n < groupsAtOnce; ++n) h.take(n, lanes, 0);
  uint32_t count = groupsAtOnce;
  LaneEnds going;
  going.going = h.occupied;
  // The next step at which runs have had their batchStepCap steps.
  uint32_t capAt = h.capAt();
  for (;;) {
    if (steps == capAt) {
      capOff(ends, going, h);
      capAt = h.capAt();
      continue;
    }
    if (__builtin_popcount(going.going) > static_cast<int>(groupLanes)) {
      const uint32_t made = count == 3 ? stepTogether<tablePairs>(s, going, capAt - steps, a, b, c)
                                       : stepTogether<tablePairs>(s, going, capAt - steps, a, b);
      steps += made;
      ends.work += count * made;
      continue;
    }
    if (count > 1) {
      // The runs still going fit in one group: they are gathered in a.
      keepEnds(ends, going, h, steps);
      a = count == 3 ? gathered<3>(a, b, c, going.going) : gathered<2>(a, b, b, going.going);
      h.held = h.batchLanesOf(going.going);
      h.occupied = (1u << __builtin_popcount(going.going)) - 1;
      going = LaneEnds{};
      going.going = h.occupied;
      count = 1;
    }
    if (h.next == lanes) break;
    // A refill: the groups after a take the next lanes, and a as well when
    // no run goes on.
    if (h.occupied == 0) {
      a = startingGroup(f, alternatives, h.next);
      h.take(0, lanes, steps);
    }
    if (h.next < lanes) {
      b = startingGroup(f, alternatives, h.next);
      h.take(1, lanes, steps);
      count = 2;
    }
    if (h.next < lanes) {
      c = startingGroup(f, alternatives, h.next);
      h.take(2, lanes, steps);
      count = 3;
    }
    capAt = h.capAt();
    going = LaneEnds{};
    going.going = h.occupied;
  }

  // Group a steps on alone. The loop counts down the steps left to the
  // next cap, its only count: the step is capAt - left. It has registers
  // to spare, so its constants are hidden from GCC, which would otherwise
  // make them again in every step.
  Shared t = s;
  asm(""
      : "+v"(t.one), "+v"(t.growthStep), "+v"(t.spent), "+v"(t.opposite), "+v"(t.nextState), "+v"(t.secondHalf),
        "+v"(t.thirdHalf));
  const uint32_t alone = steps;
  uint32_t left = capAt - steps;
  for (;;) {
    if (left == 0) {
      steps = capAt;
      capOff(ends, going, h);
      capAt = h.capAt();
      left = capAt - steps;
      continue;
    }
    const uint32_t on = going.going;
    if (on == 0) break;
    if ((on & (on - 1)) == 0) {
      // One run goes on alone: it is cut off, to go on one step at a time.
      // (Before its first step there is no state to cut it off in: that
      // step carries out the frame's own entry, read before the frame.)
      const uint64_t lane = h.batchLanesOf(on);
      const uint32_t start = h.startOf(lane);
      if (capAt - left != start) {
        cutOff(ends, a, on, static_cast<uint32_t>(__builtin_ctzll(lane)), capAt - left - start);
        break;
      }
    }
    going.add(ofOneGroup(step<tablePairs>(a, t)));
    --left;
  }
  steps = capAt - left;
  ends.work += steps - alone;
  keepEnds(ends, going, h, steps);
  // The runs of later takings started after step 0.
  for (uint32_t n = 1; n < h.takings; ++n)
    ends.settledSteps -=
        h.takenAt[n] * static_cast<uint32_t>(__builtin_popcountll((ends.budget | ends.mismatch) & h.taken[n]));
  return ends;
}

}  // namespace

BatchEnds runBatchAvx512(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                         const ExpectedDigits& expected, uint32_t stateLimit) {
  // The highest entry a run can meet is that of the level's last state reading 1.
  const uint32_t entriesUsed = stateLimit + 2;
  // Batches the groups take at once have code of their own: the code that
  // refills the groups costs them a few per cent.
  if (lanes <= groupsAtOnce * groupLanes) {
    if (entriesUsed <= 16) return runLanes<1>(f, alternatives, lanes, table, expected);
    if (entriesUsed <= 32) return runLanes<2>(f, alternatives, lanes, table, expected);
    return runLanes<3>(f, alternatives, lanes, table, expected);
  }
  if (entriesUsed <= 16) return streamLanes<1>(f, alternatives, lanes, table, expected);
  if (entriesUsed <= 32) return streamLanes<2>(f, alternatives, lanes, table, expected);
  return streamLanes<3>(f, alternatives, lanes, table, expected);
}

}  // namespace tmguess

#pragma GCC diagnostic pop
#endif
