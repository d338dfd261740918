// The prognosis cycle: outputs judged against the Row, the Ctrl-C poll, and
// the plain think, nextDigit and rejectPrognosis, which drive the single
// operations one step at a time.
#include "keys/key_codes.h"
#include "engine/steps.h"

namespace tmguess {

OutputOutcome outputEvent(Engine& e, KeySource& keys) {
  if (e.givenLength <= e.producedCount) return OutputOutcome::prognosis;
  if (e.Row[e.producedCount] == e.readBit) {
    countShownDigit(e);
    return OutputOutcome::goOn;
  }
  if (e.longTapeMode) return OutputOutcome::fail;
  // A ring mismatch: the 1st, 2049th, 4097th, ... since start-up polls the keys.
  uint16_t noted = e.pollCounter++;
  if ((noted & (pollEvery - 1)) == 0 && keys.keyWaiting()) {
    if (keys.waitKey() == keys::ctrlC) {
      e.givenLength = e.producedCount;
      return OutputOutcome::interrupted;
    }
  }
  return OutputOutcome::fail;
}

SearchStart prepareNextDigit(Engine& e) {
  countShownDigit(e);
  return e.longTapeMode ? SearchStart::longStep : SearchStart::ringStep;
}

SearchStart prepareRejection(Engine& e) {
  if (e.longTapeMode) leaveLongTape(e);
  return SearchStart::backtrack;
}

namespace plain {

namespace {

// backtrack, counted in the tally when it gives a choice point its next
// alternative: the machine of the run before is rejected.
int backtrackCounted(Engine& e, Tally& tally) {
  const int i = backtrack(e);
  if (i >= 0) ++tally.rejected;
  return i;
}

// The search made with the single operations, from the given first outcome
// until a prognosis or the end.
ThinkResult drive(Engine& e, KeySource& keys, StepOutcome outcome, ThinkObserver* observer, Tally& tally) {
  StillThinking pacer(observer);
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
    ++tally.steps;
    outcome = e.longTapeMode ? longStep(e) : ringStep(e);
    continue;
  failed:
    if (--countdown == 0) {
      pacer.checkpoint([&] { return tally.rejected; });
      countdown = 1 << 16;
    }
    int i = backtrackCounted(e, tally);
    if (i < 0) return ThinkResult::exhausted;
    outcome = carryOut(e, i);
  }
}

}  // namespace

ThinkResult searchFrom(Engine& e, KeySource& keys, SearchStart start, const Aids& aids) {
  Tally unseen;
  Tally& tally = aids.tally != nullptr ? *aids.tally : unseen;
  switch (start) {
    case SearchStart::ringStep:
      return drive(e, keys, ringStep(e), aids.observer, tally);
    case SearchStart::longStep:
      return drive(e, keys, longStep(e), aids.observer, tally);
    case SearchStart::backtrack:
      break;
  }
  int i = backtrackCounted(e, tally);
  if (i < 0) return ThinkResult::exhausted;
  return drive(e, keys, carryOut(e, i), aids.observer, tally);
}

ThinkResult think(Engine& e, KeySource& keys, const Aids& aids) {
  return searchFrom(e, keys, SearchStart::ringStep, aids);
}

ThinkResult nextDigit(Engine& e, KeySource& keys, const Aids& aids) {
  return searchFrom(e, keys, prepareNextDigit(e), aids);
}

ThinkResult rejectPrognosis(Engine& e, KeySource& keys, const Aids& aids) {
  return searchFrom(e, keys, prepareRejection(e), aids);
}

}  // namespace plain

}  // namespace tmguess
