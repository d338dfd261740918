// What the search does with the runs of the depth-first order, counted for
// measurements (bench/engine_work settled): the runs it makes, and how they
// end; the runs it leaves out or cuts short, and which shortcut settles
// them; and the steps it carries out. Compiled in only when the build
// defines TMGUESS_SEARCH_COUNTS (-DCMAKE_CXX_FLAGS=-DTMGUESS_SEARCH_COUNTS);
// otherwise every TMGUESS_SEARCH_COUNT(...) is nothing at all, and the
// search is the same code as without it.
#pragma once

#if defined(TMGUESS_SEARCH_COUNTS)

#include <cstdint>

namespace tmguess::counts {

// How a run ended.
enum End : int {
  ringBudget,     // on the ring, by the budget
  ringMismatch,   // on the ring, by an output that differs from the Row
  longBudget,     // past the ring's span limit, by the budget
  longMismatch,   // past the ring's span limit, by an output that differs
  longUndefined,  // past the ring's span limit, at an undefined entry
  longSpan,       // at the long tape's span limit
  prognosis,      // the think's prognosis
  notKnown,       // left out where its end is not worked out: by the budget or a span limit (no way out), or
                  // somehow on the long tape (cannot match)
  ends
};

// How the search dealt with a run.
enum How : int {
  made,         // made step by step from its frame (or from the start of the think)
  fromTwin,     // made from where the run of the alternative before parted from it
  fromCut,      // made from where a batch cut it off
  nearRing,     // ended within the near-ring run past the span limit (steps: those made there)
  cannotMatch,  // past the span limit, not made: its table cannot output the digits still needed
  firstFour,    // a new entry whose read symbol mismatches: its four state-0 alternatives at once
  twin,         // ended as the run of the alternative before it, which it never parted from
  noWayOut,     // not made: no way to state 0 or an undefined entry within its budget
  batch,        // found ahead of its turn by a batch
  hows
};

inline constexpr int depths = 41;  // 0..40 frames

struct SearchCounts {
  uint64_t runs[hows][ends][depths];   // runs by how they were dealt with, how they ended, depth at the end
  uint64_t steps[hows][ends][depths];  // the steps this thread carried out in them
  uint64_t ringPasses;                 // repeating turns on the ring passed over (ring_cycles.h)
  uint64_t longPasses;                 // repeating turns on the long tape passed over (long_cycles.h)
  uint64_t longSteps;                  // steps carried out on the long tape
  uint64_t nearRingSteps;              // steps carried out on the near ring
  uint64_t batches;                    // batches run
  uint64_t batchLanes;                 // their lanes
  uint64_t batchWork;                  // their work, in steps of eight lanes (BatchEnds::work)
  uint64_t batchSettledSteps;          // the steps of the runs they settled, less one each
};

// This thread's counts; the run going on now: how it is being made and its
// steps so far; how a run past the span limit ended, as near_ring.cpp or
// long_run.cpp found it.
inline thread_local SearchCounts searchCounts{};
inline thread_local How runHow = made;
inline thread_local uint64_t runSteps = 0;
inline thread_local End foundEnd = notKnown;

// The run going on has ended, dealt with as `how`.
inline void ended(How how, End end, uint32_t depth) {
  searchCounts.runs[how][end][depth] += 1;
  searchCounts.steps[how][end][depth] += runSteps;
  runSteps = 0;
  runHow = made;
}
inline void ended(End end, uint32_t depth) { ended(runHow, end, depth); }
// `n` runs were settled, dealt with as `how`, without a step.
inline void settled(How how, End end, uint32_t depth, uint64_t n) { searchCounts.runs[how][end][depth] += n; }

}  // namespace tmguess::counts

#define TMGUESS_SEARCH_COUNT(...) __VA_ARGS__

#else

#define TMGUESS_SEARCH_COUNT(...)

#endif
