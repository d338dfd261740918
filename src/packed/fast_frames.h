// The ChoiceStack as the fast search reads it: each frame with its ring
// already a word of ring_word.h, so a restore is a handful of loads. Pushes
// write the Engine's ChoiceStack words as well, so the Engine holds every
// frame (and every stale word above choiceTop) exactly as pushChoice would
// have left it.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "engine/engine.h"
#include "packed/packed_table.h"
#include "packed/ring_word.h"

namespace tmguess {

// A ring-phase run at a choice point: read, budget lowered, nothing written.
struct RingRun {
  uint64_t ring;      // the tape as a word of ring_word.h
  uint32_t position;  // the head's absolute position (only position mod 32 counts)
  uint32_t budget;
  uint32_t produced;
};

// Where the run of a frame's next alternative can start instead of at the
// frame: a ring-phase run at the start of a step, before its budget check
// (ring_search.cpp). `alternative` says which alternative it is for.
struct ResumePoint {
  uint64_t ring;        // the tape, a word of ring_word.h
  uint16_t budget;      // stepBudget before the step
  uint16_t produced;    // producedCount
  uint8_t position;     // the head's absolute position mod 32
  uint8_t state;        // currentState
  uint8_t alternative;  // the alternative it belongs to, or none
  static constexpr uint8_t none = 0xFF;
};

// One frame, with where the runs of its next alternatives can start (the
// ResumePoints) and what its latest batch found of them.
struct FastFrame {
  uint64_t ring;       // the tape at the choice point, a word of ring_word.h
  uint16_t budget;     // stepBudget, lowered for the step that met the entry
  uint16_t produced;   // producedCount
  uint8_t position;    // the head's bit in its word: restored, that word is word 0
  uint8_t entry;       // the TransitionTable index the frame enumerates
  uint8_t frameTop;    // topState when the entry was met
  uint8_t freshFirst;  // the entry's alternatives (packed_table.h)
  uint8_t last;
  uint8_t alternative;  // the alternative the entry has now (packed_table.h)
  // Bit n: a run of the frame that starts in state n, with the frame's
  // budget, has a way out of the table (PackedTable::waysOutWithin); unknownWays until
  // first asked for.
  uint32_t waysOut;
  static constexpr uint32_t unknownWays = 1u << 31;
  // The ways out last worked out for a frame pushed right above this one
  // (FastFrames::waysOut), and what they were worked out for; noneAbove
  // before the first.
  uint32_t aboveFor;
  uint32_t aboveWays;
  static constexpr uint32_t noneAbove = ~0u;
  // Bit n: a run of the frame in state n may meet an undefined entry or
  // output the Row's last given digit (PackedTable::statesThatMayMeet, the
  // frame's own entry left out); unknownWays until first asked for.
  uint32_t mayMeet;
  ResumePoint resume;  // for the next alternative, if any
  // The latest batch of the frame's alternatives (ring_batch.h), from
  // batchFirst to below batchEnd: bit k - batchFirst is set in budgetEnds
  // for an alternative whose run ends by the budget, in mismatchEnds for one
  // whose run ends by a mismatch on the ring.
  uint64_t budgetEnds;    // bit k - batchFirst: alternative k's run ends by the budget
  uint64_t mismatchEnds;  // bit k - batchFirst: alternative k's run ends by a mismatch
  uint8_t batchFirst;     // the batch's first alternative
  uint8_t batchEnd;       // the alternative after its last; 0 before the first batch
#if defined(TMGUESS_SEARCH_COUNTS)
  // Of budgetEnds, the runs sure to fail past the span limit (counted builds only).
  uint64_t offRingEnds = 0;
#endif
  ResumePoint cut;  // where a batch cut off the run of one of its alternatives (ring_batch.h), if any
  // The search's count of failed runs when the frame was pushed, to learn
  // how much work a frame's alternatives take (RingPhase::alternativeRuns);
  // unknownBirth for a frame the search did not push.
  uint32_t bornAt;
  static constexpr uint32_t unknownBirth = ~0u;

  FastFrame() = default;
  FastFrame(const RingRun& run, uint32_t i, uint32_t top, uint32_t stateLimit, uint32_t k)
      : ring(run.ring),
        budget(static_cast<uint16_t>(run.budget)),
        produced(static_cast<uint16_t>(run.produced)),
        position(static_cast<uint8_t>(run.position)),
        entry(static_cast<uint8_t>(i)),
        frameTop(static_cast<uint8_t>(top)),
        freshFirst(static_cast<uint8_t>(Alternatives(top, stateLimit).freshFirst)),
        last(static_cast<uint8_t>(Alternatives(top, stateLimit).last)),
        alternative(static_cast<uint8_t>(k)),
        waysOut(unknownWays),
        aboveFor(noneAbove),
        aboveWays(0),
        mayMeet(unknownWays),
        resume{},
        budgetEnds(0),
        mismatchEnds(0),
        batchFirst(0),
        batchEnd(0),
        cut{},
        bornAt(unknownBirth) {
    resume.alternative = ResumePoint::none;
    cut.alternative = ResumePoint::none;
  }
};

class FastFrames {
 public:
  // The frames below the Engine's choiceTop, whose rings must fit their
  // span counters (fastSearchFits sees to it).
  FastFrames(const Engine& e, uint32_t stateLimit)
      : depth_(e.choiceTop / frameWords), pushedFrom_(depth_), pushedTo_(depth_) {
    for (uint32_t n = 0; n < depth_; ++n) {
      const uint16_t* f = e.ChoiceStack + n * frameWords;
      uint32_t bitInWord = static_cast<uint32_t>(std::countr_zero(f[frameHeadMask]));
      uint64_t word = 0;
      ring::unfolded(ring::turned(ring::joined(f[frameHeadTapeWord], f[frameOtherTapeWord]), bitInWord), f[frameSpanR],
                     f[frameSpanL], word);
      const uint16_t i = f[frameEntryIndex];
      frames_[n] = FastFrame(RingRun{word, bitInWord, f[frameStepBudget], f[frameProducedCount]}, i, f[frameTopState],
                             stateLimit, 2u * e.nextState[i] + e.action[i]);
    }
  }

  // The frames, and how many there are; the ring phase keeps the count
  // while it runs and sets it back when it returns.
  FastFrame* data() { return frames_; }
  const FastFrame* data() const { return frames_; }
  // Whether a run of frame f that starts in `state` has a way out of the
  // table (PackedTable::waysOutWithin), worked out for all states when first
  // asked for. That stays the same while the frame lives: the frames below
  // keep their alternatives, every entry above is undefined, and each run
  // starts with the frame's budget. `below` is the frame right below f, or
  // null for the lowest frame.
  static bool hasWayOut(FastFrame& f, FastFrame* below, uint32_t state, const PackedTable& table, uint32_t stateLimit) {
    return (waysOut(f, below, table, stateLimit) >> (state >> 1) & 1) != 0;
  }
  // The same for all states at once, bit n for the state stored as 2n.
  //
  // They depend only on where the entries lead, with f's own entry left
  // out, and on the budget up to the number of states (a path to a way out
  // needs no more steps). While the frame below lives, only its own entry's
  // next state changes among those: so the frame below keeps the ways out
  // of the last frame above it, and a frame pushed above it for the same
  // entry, the same next state below and the same budget (or any, from the
  // number of states on) takes them.
  static uint32_t waysOut(FastFrame& f, FastFrame* below, const PackedTable& table, uint32_t stateLimit) {
    if (f.waysOut == FastFrame::unknownWays) [[unlikely]] {
      const uint32_t states = stateLimit / 2 + 1;
      const uint32_t budget = f.budget < states ? f.budget : states;
      const uint32_t nextBelow = below == nullptr ? 0 : uint32_t{below->alternative} >> 2;
      const uint32_t key = nextBelow << 24 | uint32_t{f.entry} << 16 | budget;
      if (below != nullptr && below->aboveFor == key) {
        f.waysOut = below->aboveWays;
      } else {
        f.waysOut = table.waysOutWithin(f.entry, stateLimit, f.budget);
        if (below != nullptr) {
          below->aboveFor = key;
          below->aboveWays = f.waysOut;
        }
      }
    }
    return f.waysOut;
  }
  // The frame right below the top one of `depth` frames, or null.
  static FastFrame* below(FastFrame* frames, uint32_t depth) { return depth >= 2 ? &frames[depth - 2] : nullptr; }
  uint32_t depth() const { return depth_; }
  void setDepth(uint32_t depth) { depth_ = depth; }
  uint32_t choiceTop() const { return depth_ * frameWords; }
  // The lowest frame pushed since the frames were made, and one past the
  // highest, or both the depth they were made with: the ChoiceStack words
  // this search wrote are those of the frames from the one to the other.
  uint32_t pushedFrom() const { return pushedFrom_; }
  uint32_t pushedTo() const { return pushedTo_; }
  // Whether the first `depth` frames are all at their last alternative: the
  // run now going is then the last one of the search.
  static bool allAtLast(const FastFrame* frames, uint32_t depth) {
    for (uint32_t n = 0; n < depth; ++n)
      if (frames[n].alternative < frames[n].last) return false;
    return true;
  }

  // Pushes the frame for entry i, at its first alternative, above `depth`
  // frames, into the Engine's ChoiceStack words too; `runsMade` is the
  // search's count of failed runs.
  void push(Engine& e, uint32_t depth, uint32_t i, uint32_t topState, uint32_t stateLimit, const RingRun& run,
            uint32_t runsMade) {
    uint32_t bitInWord = run.position & 15;
    uint32_t fromHead = ring::fromHeadWord(run.ring, run.position);
    // The turned ring is the same seen from either word; only the position
    // changes, to the head's bit in word 0.
    std::construct_at(&frames_[depth], RingRun{run.ring, bitInWord, run.budget, run.produced}, i, topState, stateLimit,
                      0);
    frames_[depth].bornAt = runsMade;
    if (depth >= pushedTo_) pushedTo_ = depth + 1;
    if (depth < pushedFrom_) pushedFrom_ = depth;
    uint16_t* f = e.ChoiceStack + depth * frameWords;
    f[frameTopState] = static_cast<uint16_t>(topState);
    f[frameEntryIndex] = static_cast<uint16_t>(i);
    f[frameHeadTapeWord] = static_cast<uint16_t>(fromHead);
    f[frameOtherTapeWord] = static_cast<uint16_t>(fromHead >> 16);
    f[frameHeadMask] = static_cast<uint16_t>(1u << bitInWord);
    f[frameSpanL] = static_cast<uint16_t>(ring::spanLOf(run.ring));
    f[frameSpanR] = static_cast<uint16_t>(ring::spanROf(run.ring));
    f[frameStepBudget] = static_cast<uint16_t>(run.budget);
    f[frameProducedCount] = static_cast<uint16_t>(run.produced);
  }

 private:
  uint32_t depth_;       // frames on the stack, 0..40
  uint32_t pushedFrom_;  // the lowest frame pushed, at most the depth the frames were made with
  uint32_t pushedTo_;    // one past the highest frame pushed, at least the depth the frames were made with
  FastFrame frames_[choiceStackWords / frameWords];  // the frames, from the bottom
};

}  // namespace tmguess
