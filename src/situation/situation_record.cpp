// Packing a game into a situation record, and checking and replaying a record
// before a game takes it over.
#include "situation/situation_record.h"

#include "engine/engine_ranges.h"
#include "engine/steps.h"

namespace tmguess {

namespace {

constexpr uint16_t highestPrognosis = rowLength - 1;

// Copies every field the record carries into game; nothing else changes.
void unpack(const SituationRecord& r, Game& game) {
  Engine& e = game.engine;
  e.readBit = recordWord(r, recReadBit);
  e.headWord = recordWord(r, recHeadWord);
  e.stateLimit = recordWord(r, recStateLimit);
  e.topState = recordWord(r, recTopState);
  e.producedCount = recordWord(r, recProducedCount);
  e.givenLength = recordWord(r, recGivenLength);
  e.currentState = recordWord(r, recCurrentState);
  e.stepBudget = recordWord(r, recStepBudget);
  e.choiceTop = recordWord(r, recChoiceTop);
  e.spanR = recordWord(r, recSpanR);
  e.spanL = recordWord(r, recSpanL);
  e.headMask = recordWord(r, recHeadMask);
  for (int i = 0; i < tableSize; ++i) {
    e.nextState[i] = recordWord(r, recNextState + i);
    e.action[i] = recordWord(r, recAction + i);
  }
  e.Tape[0] = recordWord(r, recTape);
  e.Tape[1] = recordWord(r, recTape + 1);
  game.display.paintedTo = recordWord(r, recPaintedTo);
  for (int k = 0; k < choiceStackWords; ++k) e.ChoiceStack[k] = recordWord(r, recChoiceStack + k);
  for (int p = 0; p < rowLength; ++p) e.Row[p] = recordWord(r, recRow + p);
  ElapsedClock& t = game.clock.ElapsedTime;
  t.hours = recordWord(r, recHours);
  t.minutes = recordWord(r, recMinutes);
  t.seconds = recordWord(r, recSeconds);
  t.hundredths = recordWord(r, recHundredths);
}

// Every value in the range the engine, the row and the clock keep it in at
// a prognosis.
bool valuesInRange(const Game& game) {
  const Engine& e = game.engine;
  if (!withinGameRanges(e)) return false;
  const uint16_t limit = e.stateLimit;
  // A prognosis is always shown from a run that has met at least entry (1,0),
  // and the search never holds more than 2 x level + 1 frames.
  if (e.choiceTop % frameWords != 0 || e.choiceTop < frameWords || e.choiceTop > frameWords * (limit + 1))
    return false;
  if (e.currentState != 0 || e.producedCount > highestPrognosis || game.display.paintedTo > rowLength) return false;

  // Each frame belongs to one defined entry, and no two to the same one. This
  // keeps the stack within its 40 frames however the search goes on: a frame
  // is pushed only for an undefined entry.
  bool entryHasFrame[tableSize] = {};
  for (int top = 0; top < e.choiceTop; top += frameWords) {
    const uint16_t i = e.ChoiceStack[top + frameEntryIndex];
    if (entryHasFrame[i]) return false;
    entryHasFrame[i] = true;
  }

  for (int p = 0; p < rowLength; ++p)
    if (e.Row[p] > 1) return false;
  const ElapsedClock& t = game.clock.ElapsedTime;
  return t.minutes < 60 && t.seconds < 60 && t.hundredths < 100;
}

// Runs the machine of `run` from its top frame as backtracking restores it,
// counting every output below the recorded producedCount as a produced digit,
// up to the output event at the recorded producedCount. False when the run
// fails on the way (budget, undefined entry, span limit) or passes that count.
// Steps between two counted outputs are bounded by the budget (at most 32000),
// and at most 560 outputs are counted.
bool replayToOutput(Engine& run, uint16_t producedCount) {
  const uint16_t* f = run.ChoiceStack + run.choiceTop - frameWords;
  const int i = f[frameEntryIndex];
  if (run.action[i] == undefinedAction) return false;
  restoreFrameRun(run, f);
  for (int w = 2; w < tapeWords; ++w) run.Tape[w] = 0;
  run.longTapeMode = 0;

  StepOutcome outcome = carryOut(run, i);
  for (;;) {
    switch (outcome) {
      case StepOutcome::goOn:
        break;
      case StepOutcome::output:
        if (run.producedCount == producedCount) return true;
        if (run.producedCount > producedCount) return false;
        ++run.producedCount;
        run.stepBudget = grownBudget(run.stepBudget, run.producedCount);
        break;
      case StepOutcome::fail:
      case StepOutcome::longFail:
        return false;
    }
    if (run.longTapeMode) {
      outcome = longStep(run);
    } else {
      // ringStep would push a choice point at an undefined entry; a replay
      // only retraces the steps that were made, so it gives up there.
      if (run.stepBudget == 0) return false;
      const int next = run.currentState + ((run.Tape[run.headWord] & run.headMask) != 0 ? 1 : 0);
      if (run.action[next] == undefinedAction) return false;
      outcome = ringStep(run);
    }
  }
}

// Whether the replayed run stands where the record says the run stood.
bool arrivedAsRecorded(const Engine& run, const Engine& recorded) {
  if (run.readBit != recorded.readBit || run.stepBudget != recorded.stepBudget || run.spanR != recorded.spanR ||
      run.spanL != recorded.spanL || run.headMask != recorded.headMask || run.currentState != 0)
    return false;
  if (run.longTapeMode)
    return run.headWord == recorded.headWord && run.Tape[0] == recorded.Tape[0] && run.Tape[1] == recorded.Tape[1];
  // On the ring, backtracking puts the head's word into word 0, so the two
  // words may stand swapped; the ring looks the same from either.
  if (recorded.headWord > 1) return false;
  return run.Tape[run.headWord] == recorded.Tape[recorded.headWord] &&
         run.Tape[1 - run.headWord] == recorded.Tape[1 - recorded.headWord];
}

}  // namespace

void packSituation(const Game& game, SituationRecord& record) {
  const Engine& e = game.engine;
  setRecordWord(record, recReadBit, e.readBit);
  setRecordWord(record, recHeadWord, e.headWord);
  setRecordWord(record, recStateLimit, e.stateLimit);
  setRecordWord(record, recTopState, e.topState);
  setRecordWord(record, recProducedCount, e.producedCount);
  setRecordWord(record, recGivenLength, e.givenLength);
  setRecordWord(record, recCurrentState, e.currentState);
  setRecordWord(record, recStepBudget, e.stepBudget);
  setRecordWord(record, recChoiceTop, e.choiceTop);
  setRecordWord(record, recSpanR, e.spanR);
  setRecordWord(record, recSpanL, e.spanL);
  setRecordWord(record, recHeadMask, e.headMask);
  for (int i = 0; i < tableSize; ++i) {
    setRecordWord(record, recNextState + i, e.nextState[i]);
    setRecordWord(record, recAction + i, e.action[i]);
  }
  setRecordWord(record, recTape, e.Tape[0]);
  setRecordWord(record, recTape + 1, e.Tape[1]);
  setRecordWord(record, recPaintedTo, game.display.paintedTo);
  for (int k = 0; k < choiceStackWords; ++k) setRecordWord(record, recChoiceStack + k, e.ChoiceStack[k]);
  for (int p = 0; p < rowLength; ++p) setRecordWord(record, recRow + p, e.Row[p]);
  const ElapsedClock& t = game.clock.ElapsedTime;
  setRecordWord(record, recHours, static_cast<uint16_t>(t.hours));
  setRecordWord(record, recMinutes, static_cast<uint16_t>(t.minutes));
  setRecordWord(record, recSeconds, static_cast<uint16_t>(t.seconds));
  setRecordWord(record, recHundredths, static_cast<uint16_t>(t.hundredths));
}

bool restoreSituation(const SituationRecord& record, Game& game) {
  // Everything is worked out on copies; the game changes only at the end.
  Game candidate = game;
  unpack(record, candidate);
  if (!valuesInRange(candidate)) return false;
  Engine run = candidate.engine;
  if (!replayToOutput(run, candidate.engine.producedCount)) return false;
  if (!arrivedAsRecorded(run, candidate.engine)) return false;

  // What the record does not carry comes from the replay: the phase and,
  // on the long tape, the words beyond the ring.
  Engine& e = candidate.engine;
  e.longTapeMode = run.longTapeMode;
  for (int w = 2; w < tapeWords; ++w) e.Tape[w] = run.longTapeMode ? run.Tape[w] : 0;
  game = candidate;
  return true;
}

}  // namespace tmguess
