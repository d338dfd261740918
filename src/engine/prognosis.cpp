// The prognosis cycle: outputs judged against the Row, the Ctrl-C poll, and
// think, nextDigit and rejectPrognosis, which run the search: the fast one of
// fast_search.cpp, or the single operations for an Engine it does not take.
#include "engine/fast_search.h"
#include "engine/search_crew.h"
#include "engine/steps.h"

namespace tmguess {

OutputOutcome outputEvent(Engine& e, KeySource& keys) {
  if (e.givenLength <= e.producedCount) return OutputOutcome::prognosis;
  if (e.Row[e.producedCount] == e.readBit) {
    ++e.producedCount;
    e.stepBudget = grownBudget(e.stepBudget, e.producedCount);
    return OutputOutcome::goOn;
  }
  if (e.longTapeMode) return OutputOutcome::fail;
  // A ring mismatch: the 1st, 2049th, 4097th, ... since start-up polls the keys.
  uint16_t noted = e.pollCounter++;
  if ((noted & 2047) == 0 && keys.readKey(1)) {
    if (keys.readKey(0) == ctrlCKey) {
      e.givenLength = e.producedCount;
      return OutputOutcome::interrupted;
    }
  }
  return OutputOutcome::fail;
}

namespace {

// The search made with the single operations, from the given first outcome
// until a prognosis or the end. It takes any Engine the fast search does not.
ThinkResult drive(Engine& e, KeySource& keys, StepOutcome outcome, StillThinking& pacer) {
  uint32_t countdown = 1;
  for (;;) {
    switch (outcome) {
      case StepOutcome::goOn:
        break;
      case StepOutcome::output:
        switch (outputEvent(e, keys)) {
          case OutputOutcome::goOn:
            break;
          case OutputOutcome::prognosis:
            return ThinkResult::prognosis;
          case OutputOutcome::interrupted:
            return ThinkResult::interrupted;
          case OutputOutcome::fail:
            if (e.longTapeMode) leaveLongTape(e);
            goto failed;
        }
        break;
      case StepOutcome::longFail:
        leaveLongTape(e);
        goto failed;
      case StepOutcome::fail:
        goto failed;
    }
    outcome = e.longTapeMode ? longStep(e) : ringStep(e);
    continue;
  failed:
    if (--countdown == 0) {
      pacer.checkpoint();
      countdown = 1 << 16;
    }
    int i = backtrack(e);
    if (i < 0) return ThinkResult::exhausted;
    outcome = carryOut(e, i);
  }
}

ThinkResult search(Engine& e, KeySource& keys, SearchStart start, const ThinkAids& aids) {
  StillThinking pacer(aids.observer);
  if (fastSearchFits(e, start))
    return aids.crew != nullptr ? aids.crew->search(e, keys, start, pacer) : fastSearch(e, keys, start, pacer);
  switch (start) {
    case SearchStart::ringStep:
      return drive(e, keys, ringStep(e), pacer);
    case SearchStart::longStep:
      return drive(e, keys, longStep(e), pacer);
    case SearchStart::backtrack:
      break;
  }
  int i = backtrack(e);
  if (i < 0) return ThinkResult::exhausted;
  return drive(e, keys, carryOut(e, i), pacer);
}

}  // namespace

ThinkResult think(Engine& e, KeySource& keys, const ThinkAids& aids) {
  return search(e, keys, SearchStart::ringStep, aids);
}

ThinkResult nextDigit(Engine& e, KeySource& keys, const ThinkAids& aids) {
  ++e.producedCount;
  e.stepBudget = grownBudget(e.stepBudget, e.producedCount);
  return search(e, keys, e.longTapeMode ? SearchStart::longStep : SearchStart::ringStep, aids);
}

ThinkResult rejectPrognosis(Engine& e, KeySource& keys, const ThinkAids& aids) {
  if (e.longTapeMode) leaveLongTape(e);
  return search(e, keys, SearchStart::backtrack, aids);
}

}  // namespace tmguess
