// Which form of the batched runs (ring_batch.h) the process uses: side by
// side in the lanes of AVX-512 registers, of AVX2 registers, or none, where
// the search makes every run itself. Every form gives the same results; the
// choice is only one of speed. By default the process uses the best form
// its processor has; a program may select another at its start (the
// environment variable TMGUESS_SIMD, which the search reads), and a test may
// select each in turn.
#pragma once

#include <string>
#include <string_view>

namespace tmguess {

enum class SimdPath { none, avx2, avx512 };

// Whether this processor can run `path`: AVX2 needs AVX2 and BMI2 (and
// POPCNT, which every such processor has), AVX-512 needs AVX-512 F and DQ
// and BMI2. Every processor can run none.
bool simdPathSupported(SimdPath path);
// The best path this processor can run.
SimdPath bestSimdPath();

// The path the process uses: the best one, unless another was selected.
SimdPath selectedSimdPath();
// Selects `path`, which this processor must support, for the whole
// process: at a program's start, before any think, or in a test.
void selectSimdPath(SimdPath path);

// "none", "avx2" or "avx512".
const char* simdPathName(SimdPath path);

// The path named by `text` ("avx512", "avx2" or "none") when `supported`
// says this processor runs it; otherwise false, with `error` saying why in
// one line that begins with "TMGUESS_SIMD=<text>: ".
bool simdPathFromText(std::string_view text, bool (*supported)(SimdPath), SimdPath& path, std::string& error);

}  // namespace tmguess
