// The ring phase of the search: ring steps, outputs, choice points and
// backtracking, the hot part of thinking, in a function of its own so that
// the values it works on stay in registers. It returns to fast_search.cpp
// for what happens rarely: a Ctrl-C poll, the prognosis, the move to the
// long tape, the end of the search.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "packed/expected_digits.h"
#include "packed/fast_frames.h"
#include "packed/packed_table.h"
#include "search/near_ring.h"

namespace tmguess {

// A ring-phase run's registers.
struct RingRegisters {
  uint64_t ring;      // the tape, a word of ring_word.h
  uint32_t position;  // the head's absolute position; only position mod 32 counts
  uint32_t state;     // currentState
  uint32_t budget;    // stepBudget
  uint32_t produced;  // producedCount
  uint32_t bit;       // readBit
};

// Failed runs between two checkpoints, at which the ring phase returns so
// that the thread running it can look around (a long think's observer, other
// threads' requests) and go on.
inline constexpr uint32_t checkpointRuns = 1024;

// Everything the ring phase works on besides the table, the frames and the
// Row, kept between its calls.
struct RingPhase {
  RingRegisters run{};
  // Whether `run` holds the run's tape, head and spans; before the first
  // restore of a think that starts with a backtrack, the Engine does.
  bool held = false;
  PackedEntry entry{};  // at spanLimit: the entry whose move reached it
  uint32_t topState = 0;
  uint16_t pollCounter = 0;
  NearRingHabit nearRing;   // when the runs past the span limit are looked at as a whole (near_ring.h)
  int32_t batchCredit = 0;  // whether batches of runs have paid lately (ring_search.cpp), -256..256
  uint32_t checkpointEvery = checkpointRuns;  // failed runs from one checkpoint to the next, at least 1
  uint32_t countdown = checkpointRuns;        // failed runs until the next checkpoint, 1..checkpointEvery
  // The search's part ends when the frame below this depth (its floor
  // frame) has no alternative left: its `last` is then the last one of
  // this part, and the alternatives after it are another part's. 0: the
  // part goes on to the end of the search.
  uint32_t floorDepth = 0;
  uint32_t runsAtCheckpoint = 0;  // failed runs counted up to the last checkpoint, mod 2^32
  // The alternatives of the frames withdrawn so far, each a run rejected
  // (SearchRun::rejected); mod 2^64.
  uint64_t withdrawnRuns = 0;
  // Per depth, the failed runs one alternative of a frame there takes with
  // all it leads to, as learnt from the frames withdrawn (a running
  // average), or unknownRuns: where a part of the search may be split off
  // (SearchRun::split).
  uint32_t alternativeRuns[choiceStackWords / frameWords];
  static constexpr uint32_t unknownRuns = ~0u;

  RingPhase() {
    for (uint32_t& runs : alternativeRuns) runs = unknownRuns;
  }
};

enum class RingStart {
  step,       // a whole step of the run in `run`
  backtrack,  // the next alternative of the newest choice point
};

enum class RingEnd {
  pollDue,    // a ring mismatch whose count calls for a Ctrl-C poll (pollCounter already counts it)
  prognosis,  // an output at or beyond givenLength
  spanLimit,  // the move of `entry` reached the ring's span limit; `run` holds the tape after it, state not yet updated
  exhausted,  // no choice point left; `run` is the last run as it ended
  checkpoint,  // checkpointEvery runs have failed since the last checkpoint; go on with RingStart::backtrack
  rangeDone,   // the floor frame has no alternative left in this part of the search (floorDepth)
};

// Runs the ring phase from `start` until one of the ends. The Engine's
// ChoiceStack words receive every frame pushed.
RingEnd searchOnRing(RingPhase& phase, RingStart start, PackedTable& table, FastFrames& frames,
                     const ExpectedDigits& expected, Engine& e);

}  // namespace tmguess
