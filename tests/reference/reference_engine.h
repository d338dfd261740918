// The plain engine, kept as the oracle for the differential test and the
// benchmark: one step at a time, every register in the Engine struct, exactly
// as the game's engine was first written. Keep it that way; faster code
// belongs in src/engine, and this copy says what it must compute.
#pragma once

#include <cstdint>

#include "console/key_source.h"

namespace tmguess::reference {

inline constexpr int tableSize = 40;
inline constexpr int tapeWords = 80;
inline constexpr int frameWords = 9;
inline constexpr int choiceStackWords = 360;
inline constexpr int rowLength = 560;
inline constexpr uint16_t undefinedAction = 4;
inline constexpr uint16_t budgetCeiling = 32000;
inline constexpr uint16_t ctrlCKey = 0x2E03;

enum FrameWord : int {
  frameTopState = 0,
  frameEntryIndex = 1,
  frameHeadTapeWord = 2,
  frameOtherTapeWord = 3,
  frameHeadMask = 4,
  frameSpanL = 5,
  frameSpanR = 6,
  frameStepBudget = 7,
  frameProducedCount = 8,
};

// Field for field the game's Engine, so the two can be compared and copied.
struct Engine {
  uint16_t action[tableSize];
  uint16_t nextState[tableSize];
  uint16_t Tape[tapeWords];
  uint16_t headWord;
  uint16_t headMask;
  uint16_t currentState;
  uint16_t readBit;
  uint16_t stepBudget;
  uint16_t spanR;
  uint16_t spanL;
  uint16_t longTapeMode;
  uint16_t topState;
  uint16_t stateLimit;
  uint16_t ChoiceStack[choiceStackWords];
  uint16_t choiceTop;
  uint16_t producedCount;
  uint16_t pollCounter;
  uint16_t Row[rowLength];
  uint16_t givenLength;
};

enum class ThinkResult { prognosis, interrupted, exhausted };
enum class StepOutcome { goOn, output, fail, longFail };
enum class OutputOutcome { goOn, prognosis, interrupted, fail };

void clearEngine(Engine& e);
void newGame(Engine& e);
ThinkResult think(Engine& e, KeySource& keys);
ThinkResult nextDigit(Engine& e, KeySource& keys);
ThinkResult rejectPrognosis(Engine& e, KeySource& keys);

inline uint16_t grownBudget(uint16_t stepBudget, uint16_t producedCount) {
  unsigned sum = stepBudget + 4u * (producedCount + 2u);
  return static_cast<uint16_t>(sum > budgetCeiling ? budgetCeiling : sum);
}

StepOutcome ringStep(Engine& e);
StepOutcome carryOut(Engine& e, int i);
void pushChoice(Engine& e, int i);
int backtrack(Engine& e);
void enterLongTape(Engine& e, bool movedRight);
StepOutcome longStep(Engine& e);
void leaveLongTape(Engine& e);
OutputOutcome outputEvent(Engine& e, KeySource& keys);

// Steps made (ring and long steps that used a unit of budget) since the
// program started. Only the benchmark reads it; it is not engine state.
inline uint64_t stepsMade = 0;

}  // namespace tmguess::reference
