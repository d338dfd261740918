// Batched runs of a frame's alternatives (ring_batch.h).
#include "engine/ring_batch.h"

#include "engine/ring_word.h"

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
// 64-byte vectors on the stack need a realigned stack, which GCC does not
// give Windows code, so Windows builds make every run one at a time.
#define TMGUESS_BATCH_AVX512 1
// GCC 12 takes the intrinsics' undefined pass-through operands for values
// used uninitialized; they are not used.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#endif

namespace tmguess {

namespace {

enum class LaneEnd { other, budget, mismatch };

// The run of alternative k of frame f, as ring_search.cpp's step loop makes
// it, up to batchStepCap steps.
LaneEnd runLane(const FastFrame& f, uint32_t k, const PackedTable& table, const ExpectedDigits& expected) {
  const uint32_t i = f.entry;
  const PackedEntry own = table.alternativeEntry(i, k);
  uint64_t ring = f.ring;
  uint32_t budget = f.budget;
  const ExpectedDigit* next = expected.at(f.produced);
  PackedEntry x = own;
  for (uint32_t steps = 0; steps < batchStepCap; ++steps) {
    const uint32_t turn = x.fields();
    const uint32_t readNext = (ring >> (turn & 63)) & 1;
    ring = ring::moved(ring ^ x.flip(), turn);
    if (ring::opposite(ring)) return LaneEnd::other;  // an undefined entry, or the span limit
    if (x.nextPair() == 0) {
      if (next->digit != x.read())
        return expected.isPrognosis(expected.positionOf(next)) ? LaneEnd::other : LaneEnd::mismatch;
      budget = next->grow(budget);
      ++next;
    }
    if (budget == 0) return LaneEnd::budget;
    --budget;
    x = table.follow(x, readNext);
    if (x.index() == i) x = own;
  }
  return LaneEnd::other;
}

}  // namespace

BatchEnds runBatchOneByOne(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                           const ExpectedDigits& expected) {
  BatchEnds ends;
  for (uint32_t j = 0; j < lanes; ++j) {
    switch (runLane(f, alternatives[j], table, expected)) {
      case LaneEnd::budget:
        ends.budget |= 1u << j;
        break;
      case LaneEnd::mismatch:
        ends.mismatch |= 1u << j;
        break;
      case LaneEnd::other:
        break;
    }
  }
  return ends;
}

#if defined(TMGUESS_BATCH_AVX512)

namespace {

// The runs of a batch in the eight 64-bit lanes of AVX-512 registers, one
// step of all of them at a time, each as runLane makes it. `tablePairs` is
// how many 16-entry halves of the table the level's states need.
template <int tablePairs>
[[gnu::target("avx512f,avx512dq")]] BatchEnds runLanes(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes,
                                              const PackedTable& table, const ExpectedDigits& expected) {
  const uint64_t* entries = reinterpret_cast<const uint64_t*>(table.entries());
  const __m512i t0 = _mm512_loadu_si512(entries);
  const __m512i t1 = _mm512_loadu_si512(entries + 8);
  const __m512i t2 = tablePairs > 1 ? _mm512_loadu_si512(entries + 16) : t0;
  const __m512i t3 = tablePairs > 1 ? _mm512_loadu_si512(entries + 24) : t0;
  const __m512i t4 = tablePairs > 2 ? _mm512_loadu_si512(entries + 32) : t0;

  alignas(64) uint64_t own[batchLanes];
  for (uint32_t j = 0; j < batchLanes; ++j)
    own[j] = table.alternativeEntry(f.entry, alternatives[j < lanes ? j : 0]).word;
  const __m512i ownEntry = _mm512_load_si512(own);
  const __m512i frameEntry = _mm512_set1_epi64(f.entry);

  const ExpectedDigits::Window window = expected.windowFrom(f.produced);
  const __m512i given = _mm512_set1_epi64(static_cast<long long>(window.given));
  const __m512i zeroMatches = _mm512_set1_epi64(static_cast<long long>(window.zeroMatches));
  const __m512i oneMatches = _mm512_set1_epi64(static_cast<long long>(window.oneMatches));
  // A match at the frame's position + n adds 4 * n + growthBase (ExpectedDigit::growth).
  const __m512i growthBase = _mm512_set1_epi64(4 * f.produced + 12);
  const __m512i ceiling = _mm512_set1_epi64(budgetCeiling);

  const __m512i one = _mm512_set1_epi64(1);
  const __m512i pairBits = _mm512_set1_epi64(0xFFFFFFFF);
  const __m512i indexBits = _mm512_set1_epi64(63);
  const __m512i oppositeBit = _mm512_set1_epi64(static_cast<long long>(ring::oppositeBit));
  const __m512i readBit = _mm512_set1_epi64(uint64_t{1} << (32 + 8));

  __m512i ring = _mm512_set1_epi64(static_cast<long long>(f.ring));
  __m512i x = ownEntry;
  __m512i budget = _mm512_set1_epi64(f.budget);
  __m512i matched = _mm512_setzero_si512();  // outputs matched since the frame, below batchStepCap
  // Lanes go on stepping once their runs have ended, to no effect. Each
  // step's ends are coded as 4 * step + kind, and the lowest code of a lane
  // is its run's end; so no step waits for the ends of the one before.
  constexpr uint64_t mismatchEnd = 1, budgetEnd = 2;  // and 0 for any other end
  const __m512i never = _mm512_set1_epi64(-1);
  const __m512i four = _mm512_set1_epi64(4);
  __m512i ends = _mm512_mask_mov_epi64(_mm512_setzero_si512(), static_cast<__mmask8>((1u << lanes) - 1), never);
  __m512i stepCode = _mm512_setzero_si512();

  for (uint32_t steps = 0; steps < batchStepCap; ++steps) {
    // Carry out x (ring_word.h, packed_table.h). The head's next cell is
    // bit 0 of the ring turned before the write, which moves away from it.
    const __m512i turn = _mm512_srli_epi64(x, 32);
    const __m512i flip = _mm512_and_si512(_mm512_srli_epi64(x, 32 + 6), one);
    const __m512i turned = _mm512_rorv_epi64(ring, turn);
    // The next entry's index: x's offset in entries, which is even, plus the read.
    const __m512i index = _mm512_ternarylogic_epi64(_mm512_srli_epi64(x, 3), turned, one, 0xF8);  // a | (b & c)
    ring = _mm512_rorv_epi64(_mm512_xor_si512(ring, flip), turn);
    const __mmask8 exits = _mm512_test_epi64_mask(ring, oppositeBit);  // an undefined entry, or the span limit

    // An output event: a match grows the budget; a mismatch within the
    // given digits ends the run, and so does the prognosis, as another end.
    const __mmask8 outputs = _mm512_testn_epi64_mask(x, pairBits);
    const __m512i matches = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(x, readBit), zeroMatches, oneMatches);
    const __mmask8 match = _mm512_mask_test_epi64_mask(outputs, _mm512_srlv_epi64(matches, matched), one);
    const __mmask8 failed = _kandn_mask8(match, outputs);
    const __mmask8 mismatch = _mm512_mask_test_epi64_mask(failed, _mm512_srlv_epi64(given, matched), one);
    const __m512i grown = _mm512_add_epi64(budget, _mm512_add_epi64(_mm512_slli_epi64(matched, 2), growthBase));
    budget = _mm512_mask_min_epu64(budget, match, grown, ceiling);
    matched = _mm512_mask_add_epi64(matched, match, matched, one);

    // The next step, if the budget allows it.
    const __mmask8 empty = _mm512_testn_epi64_mask(budget, budget);
    budget = _mm512_sub_epi64(budget, one);

    // This step's ends, the first that applies: the exit, then the output, then the budget.
    __m512i code = _mm512_mask_mov_epi64(never, empty, _mm512_add_epi64(stepCode, _mm512_set1_epi64(budgetEnd)));
    code = _mm512_mask_mov_epi64(code, mismatch, _mm512_add_epi64(stepCode, _mm512_set1_epi64(mismatchEnd)));
    code = _mm512_mask_mov_epi64(code, _kor_mask8(exits, _kandn_mask8(mismatch, failed)), stepCode);
    ends = _mm512_min_epu64(ends, code);
    stepCode = _mm512_add_epi64(stepCode, four);

    // The next entry: the frame's own is the lane's alternative.
    x = _mm512_permutex2var_epi64(t0, index, t1);
    if constexpr (tablePairs > 1)
      x = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(index, _mm512_set1_epi64(16)), x,
                                  _mm512_permutex2var_epi64(t2, index, t3));
    if constexpr (tablePairs > 2)
      x = _mm512_mask_permutexvar_epi64(x, _mm512_test_epi64_mask(index, _mm512_set1_epi64(32)), index, t4);
    const __mmask8 isFrameEntry = _mm512_cmpeq_epi64_mask(_mm512_and_si512(index, indexBits), frameEntry);
    x = _mm512_mask_mov_epi64(x, isFrameEntry, ownEntry);

    if (_mm512_cmpeq_epi64_mask(ends, never) == 0) break;
  }
  const __mmask8 endedHere = _mm512_cmpneq_epi64_mask(ends, never);
  const __m512i kind = _mm512_and_si512(ends, _mm512_set1_epi64(3));
  return BatchEnds{_mm512_mask_cmpeq_epi64_mask(endedHere, kind, _mm512_set1_epi64(budgetEnd)),
                   _mm512_mask_cmpeq_epi64_mask(endedHere, kind, _mm512_set1_epi64(mismatchEnd))};
}

bool avx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  return has;
}

}  // namespace

bool batchAvailable() { return avx512(); }
#pragma GCC diagnostic pop

BatchEnds runBatch(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                   const ExpectedDigits& expected, uint32_t stateLimit) {
  // The highest entry a run can meet is that of the level's last state reading 1.
  const uint32_t entriesUsed = stateLimit + 2;
  if (entriesUsed <= 16) return runLanes<1>(f, alternatives, lanes, table, expected);
  if (entriesUsed <= 32) return runLanes<2>(f, alternatives, lanes, table, expected);
  return runLanes<3>(f, alternatives, lanes, table, expected);
}

#else

bool batchAvailable() { return false; }

BatchEnds runBatch(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                   const ExpectedDigits& expected, uint32_t) {
  return runBatchOneByOne(f, alternatives, lanes, table, expected);
}

#endif

}  // namespace tmguess
