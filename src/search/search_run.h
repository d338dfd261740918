// One run of the fast search over a part of the depth-first order, which
// stops at checkpoints and is picked up again where it stopped. A think
// made by one thread is one such run over the whole search; a think made by
// several threads (search_crew.h) splits the order into parts, each run
// by a SearchRun in an Engine of its own.
//
// A run counts ring mismatches for the Ctrl-C poll in one of two ways:
// - live: pollCounter is the Engine's, and every poll due is made there
//   and then with the keyboard given;
// - deferred: the part is searched ahead of its turn, when the count before
//   it is not known yet. The mismatches are only counted; the polls that
//   fall among them are made when the part's turn comes (makePolls).
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "engine/engine.h"
#include "keys/key_codes.h"
#include "engine/steps.h"
#include "packed/expected_digits.h"
#include "packed/fast_frames.h"
#include "search/long_run.h"
#include "packed/packed_table.h"
#include "search/ring_search.h"

namespace tmguess {

enum class RunEnd {
  prognosis,    // an output at or beyond givenLength; the Engine holds the run
  interrupted,  // Ctrl-C at a live poll; the Engine holds the run, givenLength cut to producedCount
  exhausted,    // no choice point left; the Engine holds the last run
  rangeDone,    // the part is done: its floor frame has no alternative left within it (RingPhase::floorDepth)
  checkpoint,   // a checkpoint; call go again to go on
};

// Where a part of the search ends: at the end of the search (floorDepth 0),
// or when the frame at floorDepth - 1 has no alternative left up to floorLast.
struct PartEnd {
  uint32_t floorDepth = 0;  // 0, or one past the floor frame, 1..40
  uint32_t floorLast = 0;   // the floor frame's last alternative in this part
};

class SearchRun {
 public:
  // A run in `e` from `start`, over the part that ends at `end`, with the
  // given beginning of e's Row as `expected` holds it (which must outlive
  // the run; runs of one think may share it). Deferred runs count
  // mismatches from a pollCounter of their own.
  SearchRun(Engine& e, const ExpectedDigits& expected, SearchStart start, PartEnd end, bool deferred,
            uint32_t checkpointEvery);

  // Searches on until one of the ends. A live run polls `keys`; a deferred
  // one is given none. Whatever the end but checkpoint and rangeDone, the
  // Engine then holds exactly what the single operations would have left
  // there, pollCounter aside in a deferred run.
  RunEnd go(KeySource* keys);

  // The ring mismatches a deferred run has counted so far.
  uint64_t mismatches() const;
  // The machines this run has rejected so far: each run that ended without
  // the prognosis moved a frame on to its next alternative, also those that
  // shortcuts and batches pass over as made, so this is what the frames'
  // alternatives have moved on since the run began. Only grows.
  uint64_t rejected() const;
  // Those rejected since the last call, or since the run began.
  uint64_t newlyRejected() {
    const uint64_t now = rejected();
    return now - std::exchange(rejectedTold_, now);
  }
  // A deferred run becomes live, the count before it being `pollCounter`
  // (its own mismatches included).
  void goLive(uint16_t pollCounter);
  // The real pollCounter of a live run.
  uint16_t pollCounter() const { return ring_.pollCounter; }

  // At a checkpoint: splits off the part after this run's next
  // alternatives, at its lowest frame that has alternatives to spare whose
  // alternatives are known to take at most `mostRuns` failed runs each, so
  // that what is left to this run is not too much. The new part's Engine
  // goes to `part` (frames, table, Row; no run), its end to `partEnd`: what
  // was this run's end. This run then ends before it.
  bool split(Engine& part, PartEnd& partEnd, uint32_t mostRuns);
  // Whether split would split off a part now.
  bool canSplit(uint32_t mostRuns) const {
    uint32_t first;
    return splitFrame(mostRuns, first) < frames_.depth();
  }

  // What this run has learnt of the work frames' alternatives take at each
  // depth (RingPhase::alternativeRuns), for a run of a part split off it.
  using WorkPerDepth = uint32_t[choiceStackWords / frameWords];
  const WorkPerDepth& workPerDepth() const { return ring_.alternativeRuns; }
  void learn(const WorkPerDepth& work) { std::copy(std::begin(work), std::end(work), ring_.alternativeRuns); }

  // After rangeDone: the table written back into the Engine, so that the
  // next states of the entries withdrawn keep their last values.
  void writeBackTable() { table_.writeBack(e_); }

  Engine& engine() { return e_; }
  // The ChoiceStack frames this run wrote: from pushedFrom() to below pushedTo().
  uint32_t pushedFrom() const { return frames_.pushedFrom(); }
  uint32_t pushedTo() const { return frames_.pushedTo(); }
  // Bit i: table entry i was withdrawn by this run.
  uint64_t withdrawn() const { return table_.withdrawn(); }

 private:
  RunEnd handOver(RunEnd end);
  // The frame split would split at, and the new part's first alternative
  // of it in `first`; the depth when there is none.
  uint32_t splitFrame(uint32_t mostRuns, uint32_t& first) const;

  Engine& e_;                       // the Engine the run works in and hands over to
  PackedTable table_;               // the TransitionTable while the run goes on
  const ExpectedDigits& expected_;  // the given beginning
  uint32_t givenLength_;            // givenLength as the run leaves it: expected_'s, or cut by Ctrl-C
  FastFrames frames_;               // the ChoiceStack while the run goes on
  RingPhase ring_;                  // the ring phase's registers and counters
  LongRegisters longRun_;           // the run on the long tape, or before the ring phase holds it
  RingStart ringStart_;             // how the ring phase picks the run up next
  bool onLongTape_;                 // the run goes on with a long-tape step, not the ring phase
  bool outputFirst_ = false;        // on the long tape: the step that entered it outputs first
  bool deferred_;                   // mismatches only counted, polls left for later
  uint32_t pollBlocks_ = 0;         // deferred: polls due so far, each after pollEvery mismatches
  uint64_t firstAlternatives_ = 0;  // the sum of the frames' alternatives when the run began
  uint64_t rejectedTold_ = 0;       // rejected() at the last newlyRejected()
};

// The polls due among `count` ring mismatches after `pollCounter`, made
// with `keys` in order. Returns the number of polls made before the one
// that took Ctrl-C, or -1 when none did.
int64_t makePolls(KeySource& keys, uint16_t pollCounter, uint64_t count);

// A keyboard that answers the polls of a run made again: no key at the
// first `pollsBefore`, Ctrl-C at the next.
class PollReplay : public KeySource {
 public:
  explicit PollReplay(uint64_t pollsBefore) : pollsBefore_(pollsBefore) {}
  int waitKey() override { return keys::ctrlC; }
  bool keyWaiting() override {
    if (pollsBefore_ == 0) return true;
    --pollsBefore_;
    return false;
  }

 private:
  uint64_t pollsBefore_;  // polls still to be answered with no key
};

}  // namespace tmguess
