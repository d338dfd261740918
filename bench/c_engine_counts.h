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

/* What a run restored from a frame turned out to be, for the shortcuts that
 * could leave it out; a run that pushed a frame is of its own class. */
enum CRunClass {
  C_CLASS_STARTED,          /* not restored: the start of a think */
  C_CLASS_NO_WAY,           /* its state has no way to state 0 or an undefined entry within its budget in the
                               table with the frame's entry left out (the search's "no way out") */
  C_CLASS_NO_WAY_FIRST,     /* not that, but none either once its first read (a known cell) picks the entry
                               of its first step, the frame's entry taken as a way out after it */
  C_CLASS_PUSHED,           /* met an undefined entry on the ring, any end */
  C_CLASS_SILENT_BUDGET,    /* ended by a budget or a span limit with no output */
  C_CLASS_BUDGET_AFTER,     /* ended by a budget or a span limit after matched outputs */
  C_CLASS_MISMATCH_AT_ONCE, /* ended by a mismatch at once: its alternative goes to state 0 */
  C_CLASS_MISMATCH_STEP_1,  /* ended by a mismatch in its first step after the alternative's */
  C_CLASS_MISMATCH_FIRST,   /* ended by a mismatch at its first output, later */
  C_CLASS_MISMATCH_AFTER,   /* ended by a mismatch after matched outputs */
  C_CLASS_OTHER,            /* the prognosis, an interrupt, an undefined entry on the long tape */
  C_CLASS_COUNT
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
  /* Runs by class, [at full depth: every entry of the level defined][its
   * alternative goes to state 0]; their steps carried out; those that met
   * the frame's entry again; those that reached the long tape. */
  uint64_t classRuns[C_CLASS_COUNT][2][2];
  uint64_t classSteps[C_CLASS_COUNT][2][2];
  uint64_t classReused[C_CLASS_COUNT][2][2];
  uint64_t classLong[C_CLASS_COUNT][2][2];
  /* Runs restored from a frame in which, on the ring and with no output
   * since the restore or the last matched output, the state and the tape as
   * seen from the head came back (found as Brent's method finds a cycle:
   * compared with the configuration after 1, 2, 4, 8, ... steps); the steps
   * they carried out after that; of them, those that did not then end by the
   * budget on the ring (none can). */
  uint64_t cycleRuns;
  uint64_t cycleSteps;
  uint64_t cycleOther;
  /* The same for runs that met the frame's entry again, with no output
   * since the restore, with the tape as seen from the head as it was at
   * the frame. */
  uint64_t returnRuns;
  uint64_t returnSteps;
  uint64_t returnOther;
  uint64_t returnFirst;  /* of them, runs that came back the first time they met the frame's entry again */
  uint64_t eitherRuns;   /* runs with a silent cycle or back at the frame */
  uint64_t eitherSteps;  /* their steps after the earlier of the two */
  /* Twin subtrees. The run of a frame's alternative that writes 1 goes as
   * the one before it, which writes 0, until it reads the cell written or
   * carries out the frame's entry again; when it meets an undefined entry
   * before, the frames it pushes, and the frames pushed under them by runs
   * that have not parted either, hold the configurations of the frames the
   * run before it pushed there, but for that cell. The runs restored from
   * such frames, but those with no way out (left out already): all of them,
   * and those that part neither (on the ring, not reading that cell nor
   * carrying out that entry), which go exactly as their counterparts under
   * the run before did. */
  uint64_t twinSubtreeRuns;
  uint64_t twinSubtreeSteps;
  uint64_t twinSameRuns;
  uint64_t twinSameSteps;
};

#ifdef __cplusplus
}
#endif

#endif
