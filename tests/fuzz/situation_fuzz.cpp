// libFuzzer target for reading a situation record. Any 2038 bytes are either
// refused, leaving the game exactly as it was, or taken over as a game that
// writes back the same bytes and can go on searching with every index inside
// its table. Bytes beyond the record choose Space or Enter at each prognosis.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/steps.h"
#include "situation/situation_record.h"

using namespace tmguess;

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "situation_fuzz: %s\n", what);
    std::abort();
  }
}

// The invariants that keep every later step, push and backtrack inside the
// engine's tables.
void checkEngine(const Engine& e) {
  require(e.stateLimit >= 2 && e.stateLimit <= 34 && e.stateLimit % 2 == 0, "stateLimit");
  require(e.topState <= e.stateLimit, "topState");
  require(e.currentState <= e.stateLimit && e.currentState % 2 == 0, "currentState");
  require(e.longTapeMode <= 1, "longTapeMode");
  require(e.headWord < (e.longTapeMode ? tapeWords : 2), "headWord");
  require(e.headMask != 0 && (e.headMask & (e.headMask - 1)) == 0, "headMask");
  require(e.producedCount <= rowLength && e.givenLength <= rowLength, "counts");
  require(e.stepBudget <= budgetCeiling, "stepBudget");
  require(e.choiceTop % frameWords == 0 && e.choiceTop <= choiceStackWords, "choiceTop");
  bool hasFrame[tableSize] = {};
  for (int top = 0; top < e.choiceTop; top += frameWords) {
    const int i = e.ChoiceStack[top + frameEntryIndex];
    require(i <= e.stateLimit + 1, "frame entry");
    require(e.action[i] <= 3 && !hasFrame[i], "frame of a defined entry, one per entry");
    hasFrame[i] = true;
    require(e.ChoiceStack[top + frameTopState] <= e.stateLimit, "frame topState");
  }
  for (int i = 0; i < tableSize; ++i) {
    require(e.action[i] <= undefinedAction, "action");
    if (e.action[i] != undefinedAction)
      require(i <= e.stateLimit + 1 && e.nextState[i] <= e.stateLimit && e.nextState[i] % 2 == 0, "defined entry");
  }
  if (!e.longTapeMode)
    for (int w = 2; w < tapeWords; ++w) require(e.Tape[w] == 0, "ring phase with long-tape words");
}

// One step in the current phase; a ring step that meets an undefined entry
// pushes a frame, which must fit.
StepOutcome step(Engine& e) {
  if (e.longTapeMode) return longStep(e);
  const int i = e.currentState + ((e.Tape[e.headWord] & e.headMask) != 0 ? 1 : 0);
  require(i < tableSize, "table index");
  if (e.stepBudget != 0 && e.action[i] == undefinedAction)
    require(e.choiceTop + frameWords <= choiceStackWords, "ChoiceStack full");
  return ringStep(e);
}

// Enter: a failed or rejected run goes back to the newest choice point.
bool backtrackFrom(Engine& e, StepOutcome& outcome) {
  if (e.longTapeMode) leaveLongTape(e);
  const int i = backtrack(e);
  if (i < 0) return false;
  outcome = carryOut(e, i);
  return true;
}

// Goes on from a prognosis as the command loop and the engine would, for a
// bounded number of steps.
void goOn(Engine& e, const uint8_t* choices, size_t count) {
  NoKeys noKeys;
  size_t next = 0;
  bool atPrognosis = true;
  StepOutcome outcome = StepOutcome::goOn;
  for (int steps = 0; steps < 20000; ++steps) {
    checkEngine(e);
    if (atPrognosis) {
      if (e.producedCount >= rowLength) return;  // the Row is full: the game ends
      e.Row[e.producedCount] = e.readBit;
      atPrognosis = false;
      const bool space = ((next < count ? choices[next++] : steps) & 1) != 0;
      if (space) {
        ++e.producedCount;
        e.stepBudget = grownBudget(e.stepBudget, e.producedCount);
        outcome = step(e);
      } else if (!backtrackFrom(e, outcome)) {
        return;
      }
      continue;
    }
    switch (outcome) {
      case StepOutcome::goOn:
        outcome = step(e);
        break;
      case StepOutcome::output:
        switch (outputEvent(e, noKeys)) {
          case OutputOutcome::goOn:
            outcome = step(e);
            break;
          case OutputOutcome::prognosis:
          case OutputOutcome::interrupted:
            atPrognosis = true;
            break;
          case OutputOutcome::fail:
            if (!backtrackFrom(e, outcome)) return;
            break;
        }
        break;
      case StepOutcome::fail:
      case StepOutcome::longFail:
        if (!backtrackFrom(e, outcome)) return;
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SituationRecord record{};
  std::memcpy(record.bytes, data, size < situationRecordBytes ? size : situationRecordBytes);

  Game game{};
  clearEngine(game.engine);
  game.engine.stateLimit = 4;
  newGame(game.engine);
  const Game before = game;

  if (!restoreSituation(record, game)) {
    require(std::memcmp(&game.engine, &before.engine, sizeof game.engine) == 0, "refused record changed the engine");
    require(std::memcmp(&game.clock.ElapsedTime, &before.clock.ElapsedTime, sizeof game.clock.ElapsedTime) == 0,
            "refused record changed the clock");
    require(game.display.paintedTo == before.display.paintedTo, "refused record changed paintedTo");
    return 0;
  }
  SituationRecord again;
  packSituation(game, again);
  require(std::memcmp(again.bytes, record.bytes, situationRecordBytes) == 0, "W after R writes other bytes");
  require(game.engine.pollCounter == before.engine.pollCounter, "pollCounter changed");
  goOn(game.engine, data + situationRecordBytes, size > situationRecordBytes ? size - situationRecordBytes : 0);
  return 0;
}
