// Whether the fast search takes an Engine, and the fast search made by the
// thread that thinks alone: one SearchRun (search_run.h) over the whole
// search.
#include "search/fast_search.h"

#include <bit>

#include "engine/engine_ranges.h"
#include "packed/expected_digits.h"
#include "packed/packed_table.h"
#include "packed/ring_word.h"
#include "search/search_run.h"

namespace tmguess {

namespace {

// Whether a ring, from the head's word with the head on bit `bitInWord`,
// fits its span counters (ring_word.h).
bool ringFits(uint16_t headWord, uint16_t otherWord, uint32_t bitInWord, uint32_t spanR, uint32_t spanL) {
  uint64_t word;
  return ring::unfolded(ring::turned(ring::joined(headWord, otherWord), bitInWord), spanR, spanL, word);
}

}  // namespace

bool fastSearchFits(const Engine& e, SearchStart start) {
  // The states of a level, and none beyond: entries are defined only for
  // them, also by the search itself (the way-out analysis relies on it).
  if (!withinGameRanges(e)) return false;
  const int stateLimit = e.stateLimit;
  // A ring step needs the head on the ring, in the ring phase, with counters
  // that say where the ring's 1s lie, as a game's always do.
  if (start == SearchStart::ringStep &&
      (e.headWord > 1 || e.longTapeMode != 0 ||
       !ringFits(e.Tape[e.headWord], e.Tape[1 - e.headWord], static_cast<uint32_t>(std::countr_zero(e.headMask)),
                 e.spanR, e.spanL)))
    return false;
  for (int top = 0; top < e.choiceTop; top += frameWords) {
    const uint16_t* f = e.ChoiceStack + top;
    const uint16_t frameTop = f[frameTopState];
    const uint16_t i = f[frameEntryIndex];
    if (!ringFits(f[frameHeadTapeWord], f[frameOtherTapeWord],
                  static_cast<uint32_t>(std::countr_zero(f[frameHeadMask])), f[frameSpanR], f[frameSpanL]))
      return false;
    // The frame's entry is at one of the frame's own alternatives.
    if (2u * e.nextState[i] + e.action[i] > Alternatives(frameTop, stateLimit).last) return false;
  }
  return true;
}

ThinkResult fastSearch(Engine& e, KeySource& keys, SearchStart start, StillThinking& pacer) {
  const ExpectedDigits expected(e);
  SearchRun run(e, expected, start, PartEnd{}, false, checkpointRuns);
  for (;;) {
    switch (run.go(&keys)) {
      case RunEnd::prognosis:
        return ThinkResult::prognosis;
      case RunEnd::interrupted:
        return ThinkResult::interrupted;
      case RunEnd::exhausted:
      case RunEnd::rangeDone:  // the whole search is one part, which ends with it
        return ThinkResult::exhausted;
      case RunEnd::checkpoint:
        pacer.checkpoint([&] { return run.rejected(); });
        break;
    }
  }
}

}  // namespace tmguess
