// The prognosis cycle: outputs judged against the Row, the Ctrl-C poll, and
// the think loop that drives stepping and backtracking.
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

// Runs the search from the given first outcome until a prognosis or the end.
ThinkResult drive(Engine& e, KeySource& keys, StepOutcome outcome) {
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
    int i = backtrack(e);
    if (i < 0) return ThinkResult::exhausted;
    outcome = carryOut(e, i);
  }
}

}  // namespace

ThinkResult think(Engine& e, KeySource& keys) { return drive(e, keys, ringStep(e)); }

ThinkResult nextDigit(Engine& e, KeySource& keys) {
  ++e.producedCount;
  e.stepBudget = grownBudget(e.stepBudget, e.producedCount);
  return drive(e, keys, e.longTapeMode ? longStep(e) : ringStep(e));
}

ThinkResult rejectPrognosis(Engine& e, KeySource& keys) {
  if (e.longTapeMode) leaveLongTape(e);
  int i = backtrack(e);
  if (i < 0) return ThinkResult::exhausted;
  return drive(e, keys, carryOut(e, i));
}

}  // namespace tmguess
