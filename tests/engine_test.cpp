// The engine against worked examples: enumeration order, ring and long-tape
// stepping, budget growth, the Ctrl-C poll and the phases across Space/Enter.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "keys/key_codes.h"
#include "engine/engine.h"
#include "search/think.h"
#include "engine/steps.h"
#include "game_start.h"

namespace tmguess {
namespace {

// Keys that wait in a queue; counts the polls that looked for one.
class QueuedKeys : public KeySource {
 public:
  std::deque<int> waiting;
  int peeks = 0;
  bool keyWaiting() override {
    ++peeks;
    return !waiting.empty();
  }
  int waitKey() override {
    int k = waiting.front();
    waiting.pop_front();
    return k;
  }
};

using testing::startGame;

// What the front end does with a shown digit: it stores it in the Row.
void storeShownDigit(Engine& e) { e.Row[e.producedCount] = e.readBit; }

TEST(Enumeration, LevelOneWalkGivesTwelvePrognosesThenExhausts) {
  auto e = startGame(1);
  QueuedKeys keys;
  std::string digits;
  ThinkResult r = think(*e, keys);
  while (r == ThinkResult::prognosis) {
    EXPECT_EQ(e->producedCount, 0);
    digits += static_cast<char>('0' + e->readBit);
    storeShownDigit(*e);
    r = rejectPrognosis(*e, keys);
  }
  EXPECT_EQ(r, ThinkResult::exhausted);
  EXPECT_EQ(digits, "000011111111");
  // The search leaves a clean table behind: only entry (0,0) defined.
  EXPECT_EQ(e->choiceTop, 0);
  EXPECT_EQ(e->topState, 2);
  EXPECT_EQ(e->action[0], 1);
  for (int i = 1; i < tableSize; ++i) EXPECT_EQ(e->action[i], undefinedAction) << i;
}

TEST(Enumeration, AlternativesOfAnEntryFollowTheFixedOrder) {
  // At level 2 entry (1,0) offers 0R0..1L0, 0R1..1L1, then 0R2..1L2 with the
  // fresh state 2; after that it is exhausted and the search with it.
  auto e = startGame(2);
  QueuedKeys keys;
  ASSERT_EQ(think(*e, keys), ThinkResult::prognosis);
  ASSERT_EQ(e->choiceTop, frameWords);
  std::vector<std::pair<int, int>> seen{{e->action[2], e->nextState[2]}};
  while (backtrack(*e) == 2) seen.emplace_back(e->action[2], e->nextState[2]);
  std::vector<std::pair<int, int>> expected;
  for (int s = 0; s <= 2; ++s)
    for (int a = 0; a < 4; ++a) expected.emplace_back(a, 2 * s);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(e->choiceTop, 0);
  EXPECT_EQ(e->topState, 2);  // the fresh state was withdrawn with its entry
  EXPECT_EQ(e->action[2], undefinedAction);
}

TEST(RingStep, FirstStepAfterNewGameMeetsEntryOneZero) {
  auto e = startGame(3);
  EXPECT_EQ(ringStep(*e), StepOutcome::output);
  EXPECT_EQ(e->stepBudget, 6);
  EXPECT_EQ(e->readBit, 0);
  EXPECT_EQ(e->choiceTop, frameWords);
  EXPECT_EQ(e->ChoiceStack[frameEntryIndex], 2);
  EXPECT_EQ(e->headMask, 32);
  EXPECT_EQ(e->spanR, 2);
  EXPECT_EQ(e->spanL, 0);
  EXPECT_EQ(e->Tape[0], 8);
}

TEST(RingStep, MovesWrapBetweenTheTwoWords) {
  auto e = startGame(1);
  e->action[2] = e->action[3] = 0;  // 0R1 on both symbols
  e->nextState[2] = e->nextState[3] = 2;
  e->headWord = 1;
  e->headMask = 0x8000;
  e->stepBudget = 10;
  ringStep(*e);
  EXPECT_EQ(e->headWord, 0);
  EXPECT_EQ(e->headMask, 1);
  e->action[2] = e->action[3] = 2;  // 0L1
  ringStep(*e);
  EXPECT_EQ(e->headWord, 1);
  EXPECT_EQ(e->headMask, 0x8000);
}

struct PhaseCase {
  const char* name;
  uint16_t onZero, onOne;  // ActionCodes of entries (1,0) and (1,1), both going to state 1
  int enterStep;           // the step that reaches the ring's span limit (0: never)
  uint16_t word2, word3, word4, headWord, headMask;
  int giveUpStep;          // the long-tape step count at which the run is given up
};

TEST(Phases, RingLimitAndLongTapeGiveUp) {
  const PhaseCase cases[] = {
      {"1R1", 1, 1, 31, 0x0007, 0xFFFF, 0xFFF8, 2, 8, 1279},
      {"1L1", 3, 3, 32, 0x001F, 0xFFFF, 0xFFE0, 4, 16, 1280},
      {"0R1", 0, 0, 31, 0x0000, 0x0000, 0x0008, 2, 8, 1279},
      {"0L1 then 1L1", 2, 3, 33, 0x0008, 0x0000, 0x0000, 4, 8, 1281},
      {"0L1", 2, 2, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = startGame(1);
    e->action[2] = c.onZero;
    e->action[3] = c.onOne;
    e->nextState[2] = e->nextState[3] = 2;
    e->stepBudget = budgetCeiling;
    int step = 0;
    while (!e->longTapeMode && step < 2000) {
      ++step;
      ASSERT_EQ(ringStep(*e), StepOutcome::goOn);
      if (c.enterStep == 0) {
        ASSERT_EQ(e->spanR + e->spanL, 0);
      }
    }
    if (c.enterStep == 0) {
      EXPECT_EQ(e->longTapeMode, 0);
      continue;
    }
    EXPECT_EQ(step, c.enterStep);
    EXPECT_EQ(e->Tape[0], 0);
    EXPECT_EQ(e->Tape[1], 0);
    EXPECT_EQ(e->Tape[2], c.word2);
    EXPECT_EQ(e->Tape[3], c.word3);
    EXPECT_EQ(e->Tape[4], c.word4);
    EXPECT_EQ(e->headWord, c.headWord);
    EXPECT_EQ(e->headMask, c.headMask);
    EXPECT_EQ(e->spanR + e->spanL, 32);
    StepOutcome out;
    while ((out = longStep(*e)) == StepOutcome::goOn) ++step;
    EXPECT_EQ(out, StepOutcome::longFail);
    EXPECT_EQ(step + 1, c.giveUpStep);
    EXPECT_EQ(e->spanR + e->spanL, 1280);
    // The head stands on the cell of the farthest 1.
    EXPECT_EQ(e->headWord, c.headWord == 2 ? 4 : 2);
    leaveLongTape(*e);
    EXPECT_EQ(e->longTapeMode, 0);
    for (int w = 2; w < tapeWords; ++w) EXPECT_EQ(e->Tape[w], 0);
  }
}

TEST(Phases, LongTapeWrapsThroughEightyWords) {
  auto e = startGame(1);
  e->longTapeMode = 1;
  e->action[2] = e->action[3] = 0;
  e->nextState[2] = e->nextState[3] = 2;
  e->stepBudget = 10;
  e->headWord = 0;
  e->headMask = 0x8000;
  longStep(*e);
  EXPECT_EQ(e->headWord, 79);
  EXPECT_EQ(e->headMask, 1);
  e->action[2] = e->action[3] = 2;
  longStep(*e);
  EXPECT_EQ(e->headWord, 0);
  EXPECT_EQ(e->headMask, 0x8000);
}

TEST(Phases, LongTapeUndefinedEntryGivesUpWithoutDefiningIt) {
  auto e = startGame(1);
  e->longTapeMode = 1;
  e->stepBudget = 10;
  EXPECT_EQ(longStep(*e), StepOutcome::longFail);
  EXPECT_EQ(e->action[2], undefinedAction);
  EXPECT_EQ(e->choiceTop, 0);
}

TEST(Phases, SpaceContinuesOnTheLongTapeAndEnterLeavesItFirst) {
  // Level 1, twenty zeros: 0R0 with (0,0) = 1R1 marches right, leaving ones behind.
  auto e = startGame(1, std::string(20, '0'));
  QueuedKeys keys;
  ASSERT_EQ(think(*e, keys), ThinkResult::prognosis);
  ASSERT_EQ(e->longTapeMode, 1);
  EXPECT_EQ(e->producedCount, 20);
  storeShownDigit(*e);
  ASSERT_EQ(nextDigit(*e, keys), ThinkResult::prognosis);
  EXPECT_EQ(e->longTapeMode, 1);
  EXPECT_EQ(e->producedCount, 21);
  storeShownDigit(*e);
  ThinkResult r = rejectPrognosis(*e, keys);
  ASSERT_EQ(r, ThinkResult::prognosis);
  EXPECT_EQ(e->producedCount, 20);
  // After the rejection the run was rebuilt on the ring, whatever phase it reached since.
  if (!e->longTapeMode) {
    for (int w = 2; w < tapeWords; ++w) EXPECT_EQ(e->Tape[w], 0);
  }
}

TEST(Budget, GrowsByFourTimesCountPlusTwoUpToTheCeiling) {
  struct {
    uint16_t budget, countAfter, expected;
  } cases[] = {
      {7, 1, 19},  // position 0 matched: +12
      {19, 2, 35}, // position 1: +16
      {35, 3, 55}, // position 2: +20
      {31990, 10, 32000},
      {32000, 560, 32000},
  };
  for (auto c : cases) EXPECT_EQ(grownBudget(c.budget, c.countAfter), c.expected);

  // Through outputEvent: matches at 0, 1, 2 grow the budget by 12, 16, 20.
  auto e = startGame(1, "000");
  QueuedKeys keys;
  e->readBit = 0;
  uint16_t before = e->stepBudget;
  for (uint16_t growth : {12, 16, 20}) {
    ASSERT_EQ(outputEvent(*e, keys), OutputOutcome::goOn);
    EXPECT_EQ(e->stepBudget, before + growth);
    before = e->stepBudget;
  }
  EXPECT_EQ(outputEvent(*e, keys), OutputOutcome::prognosis);
  EXPECT_EQ(e->producedCount, 3);
}

TEST(Poll, FallsOnTheFirstAndEvery2048thRingMismatchAcrossGames) {
  auto e = startGame(1, "1");
  QueuedKeys keys;
  e->readBit = 0;
  std::vector<int> pollsAt;
  for (int m = 1; m <= 4097; ++m) {
    if (m == 3000) {  // a new game does not restart the count
      e->stateLimit = 4;
      newGame(*e);
      e->Row[0] = 1;
      e->givenLength = 1;
      e->readBit = 0;
    }
    int before = keys.peeks;
    ASSERT_EQ(outputEvent(*e, keys), OutputOutcome::fail);
    if (keys.peeks != before) pollsAt.push_back(m);
  }
  EXPECT_EQ(pollsAt, (std::vector<int>{1, 2049, 4097}));

  // Long-tape mismatches neither poll nor count.
  e->longTapeMode = 1;
  uint16_t counter = e->pollCounter;
  EXPECT_EQ(outputEvent(*e, keys), OutputOutcome::fail);
  EXPECT_EQ(e->pollCounter, counter);
}

TEST(Poll, OtherKeysAreLostAndCtrlCInterrupts) {
  auto e = startGame(1, "1");
  QueuedKeys keys;
  keys.waiting = {0x1579, keys::ctrlC, 0x3920};
  e->readBit = 0;
  EXPECT_EQ(outputEvent(*e, keys), OutputOutcome::fail);  // takes and drops y
  EXPECT_EQ(keys.waiting.size(), 2u);
  for (int m = 2; m <= 2048; ++m) ASSERT_EQ(outputEvent(*e, keys), OutputOutcome::fail);
  EXPECT_EQ(outputEvent(*e, keys), OutputOutcome::interrupted);
  EXPECT_EQ(e->givenLength, e->producedCount);
  EXPECT_EQ(keys.waiting.size(), 1u);  // Space stays for the command loop
}

TEST(Poll, CtrlCDuringThinkCutsTheGivenBeginning) {
  // Level 1, row 0 1: the first machine matches position 0, then its 0 at
  // position 1 is the program's first mismatch, which polls.
  auto e = startGame(1, "01");
  QueuedKeys keys;
  keys.waiting = {keys::ctrlC};
  ASSERT_EQ(think(*e, keys), ThinkResult::interrupted);
  EXPECT_EQ(e->givenLength, 1);
  EXPECT_EQ(e->producedCount, 1);
  EXPECT_EQ(e->readBit, 0);
  EXPECT_EQ(e->Row[1], 1);  // the lost digit stays in the Row
}

}  // namespace
}  // namespace tmguess
