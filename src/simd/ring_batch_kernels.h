// The side-by-side forms of runBatch (ring_batch.h), one per instruction
// set, each in a file of its own built for that set alone, so that the rest
// of the program runs on any x86-64 processor. runBatch calls the one of
// the selected path (simd_path.h); each gives the same BatchEnds as
// runBatchOneByOne, with `work` counted in steps of its own groups of lanes.
#pragma once

#include <cstdint>

#include "simd/ring_batch.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TMGUESS_BATCH_KERNELS 1
#endif

namespace tmguess {

#if defined(TMGUESS_BATCH_KERNELS)
// Up to three groups of eight lanes in AVX-512 registers (ring_batch_avx512.cpp).
BatchEnds runBatchAvx512(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                         const ExpectedDigits& expected, uint32_t stateLimit);
// Up to twelve groups of four lanes in AVX2 registers (ring_batch_avx2.cpp).
BatchEnds runBatchAvx2(const FastFrame& f, const uint8_t* alternatives, uint32_t lanes, const PackedTable& table,
                       const ExpectedDigits& expected, uint32_t stateLimit);
#endif

}  // namespace tmguess
