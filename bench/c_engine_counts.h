/* What the counting pass of the C engine (c_engine.h) counts: every run of
 * the search, from the restore of a choice point (or the start of a think)
 * to its end, sorted by how it ended, the depth of the choice stack then
 * (frames, choiceTop / 9), the states the machine had brought in, and its
 * length in steps carried out (written and moved: a restored run's first
 * step included, the step that finds the budget used up or an undefined
 * entry on the long tape not); and all steps as the plain engine's Tally
 * counts them (every step tried, but the first of a think). */
#ifndef TMGUESS_BENCH_C_ENGINE_COUNTS_H
#define TMGUESS_BENCH_C_ENGINE_COUNTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* How a run ended. */
enum CRunEnd {
  C_END_RING_BUDGET,     /* on the ring, by the budget */
  C_END_RING_MISMATCH,   /* on the ring, by an output that differs from the Row */
  C_END_LONG_BUDGET,     /* on the long tape, by the budget */
  C_END_LONG_MISMATCH,   /* on the long tape, by an output that differs */
  C_END_LONG_UNDEFINED,  /* on the long tape, at an undefined entry */
  C_END_LONG_SPAN,       /* on the long tape, at its span limit */
  C_END_PROGNOSIS,       /* the think's prognosis (the run stays) */
  C_END_INTERRUPTED,     /* Ctrl-C at a poll (the run stays) */
  C_END_KINDS
};

enum {
  C_COUNT_DEPTHS = 41,  /* 0..40 frames */
  C_COUNT_STATES = 18,  /* topState / 2: 1..17 */
  C_COUNT_LENGTHS = 17  /* steps of a run: 0, 1, 2..3, 4..7, ..., 2^15 and more */
};

struct CEngineCounts {
  uint64_t steps;                                        /* as the plain engine's Tally counts them */
  uint64_t runs[C_END_KINDS][C_COUNT_DEPTHS];            /* runs by end and depth at the end */
  uint64_t runSteps[C_END_KINDS][C_COUNT_DEPTHS];        /* their steps carried out */
  uint64_t runsByStates[C_END_KINDS][C_COUNT_STATES];    /* runs by end and topState / 2 at the end */
  uint64_t stepsByStates[C_END_KINDS][C_COUNT_STATES];   /* their steps */
  uint64_t runsByLength[C_END_KINDS][C_COUNT_LENGTHS];   /* runs by end and steps, in powers of two */
  uint64_t stepsByLength[C_END_KINDS][C_COUNT_LENGTHS];  /* their steps */
  uint64_t pushes[C_COUNT_DEPTHS];                       /* frames pushed, by the depth they were pushed at */
  uint64_t longEntered;                                  /* runs that reached the long tape */
  uint64_t longSteps;                                    /* steps carried out on the long tape */
};

#ifdef __cplusplus
}
#endif

#endif
