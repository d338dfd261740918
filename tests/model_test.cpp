// tmguess-batch predict against the unbounded-tape model: rows of many kinds,
// runs that go onto the long tape and searches that run out of machines.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>

#include "driver/predict.h"
#include "engine/engine.h"
#include "engine/steps.h"
#include "model/tape_model.h"

namespace tmguess {
namespace {

std::string predictOutput(int level, const std::string& row, int count) {
  std::ostringstream out, err;
  runPredict({std::to_string(level), row, std::to_string(count)}, out, err);
  return out.str();
}

std::string repeatTo(const std::string& pattern, size_t length) {
  std::string s;
  while (s.size() < length) s += pattern;
  s.resize(length);
  return s;
}

// Random machines stepped on the ring and the long tape, step by step,
// against the same machines on the unbounded tape, until the run fails, is
// given up or meets an undefined entry on the ring.
TEST(UnboundedTapeModel, RandomMachinesStepAlike) {
  std::mt19937 random(1215);
  int longTapeRuns = 0, givenUp = 0;
  for (int n = 0; n < 600; ++n) {
    const int level = 1 + static_cast<int>(random() % 17);
    auto e = std::make_unique<Engine>();
    clearEngine(*e);
    e->stateLimit = static_cast<uint16_t>(2 * level);
    newGame(*e);
    int action[40], next[40];
    for (int i = 0; i < 40; ++i) {
      action[i] = i == 0 ? 1 : i <= 2 * level + 1 && random() % 12 != 0 ? static_cast<int>(random() % 4) : 4;
      next[i] = i == 0 ? 2 : 2 * static_cast<int>(random() % (level + 1));
      e->action[i] = static_cast<uint16_t>(action[i]);
      e->nextState[i] = static_cast<uint16_t>(next[i]);
    }
    model::TapeRun m{action, next};
    e->stepBudget = budgetCeiling;
    m.budget = budgetCeiling;
    for (int step = 1; step <= 6000; ++step) {
      SCOPED_TRACE("machine " + std::to_string(n) + ", step " + std::to_string(step));
      bool headOnOne = (e->Tape[e->headWord] & e->headMask) != 0;
      if (!e->longTapeMode && e->action[e->currentState + headOnOne] == undefinedAction) {
        m.step();
        ASSERT_TRUE(m.undefinedMet);
        break;
      }
      StepOutcome got = e->longTapeMode ? longStep(*e) : ringStep(*e);
      model::Outcome want = m.step();
      ASSERT_EQ(static_cast<int>(got), static_cast<int>(want));
      ASSERT_EQ(e->readBit, m.readBit);
      if (got == StepOutcome::longFail) {
        ++givenUp;
        break;
      }
      ASSERT_EQ(e->longTapeMode != 0, m.longTape);
      ASSERT_EQ(e->spanR, m.spanR);
      ASSERT_EQ(e->spanL, m.spanL);
      ASSERT_EQ(e->currentState, m.state);
    }
    longTapeRuns += e->longTapeMode != 0 || m.longTape;
  }
  // The machines must exercise both phases and the long tape's limits.
  EXPECT_GT(longTapeRuns, 50);
  EXPECT_GT(givenUp, 20);
}

TEST(UnboundedTapeModel, AgreesOnPeriodicRowsThatReachTheLongTape) {
  const struct {
    int level;
    std::string row;
    int count;
  } cases[] = {
      {1, std::string(20, '0'), 10},          {1, std::string(40, '1'), 5},
      {1, repeatTo("01", 40), 20},            {2, repeatTo("10", 40), 8},
      {2, repeatTo("110", 60), 4},            {2, repeatTo("100", 40), 6},
      {2, repeatTo("011", 60), 40},           {3, "0110", 30},
      {1, std::string(18, '0') + "1", 1},     {2, repeatTo("1110", 40), 12},
  };
  for (const auto& c : cases)
    EXPECT_EQ(predictOutput(c.level, c.row, c.count), model::predictOnUnboundedTape(c.level, c.row, c.count))
        << c.level << ' ' << c.row << ' ' << c.count;
}

TEST(UnboundedTapeModel, AgreesOnRandomRows) {
  std::mt19937 random(20261215);
  for (int n = 0; n < 150; ++n) {
    int level = 1 + static_cast<int>(random() % 3);
    std::string row;
    for (int k = static_cast<int>(random() % 12); k > 0; --k) row += static_cast<char>('0' + random() % 2);
    int count = 1 + static_cast<int>(random() % 6);
    ASSERT_EQ(predictOutput(level, row, count), model::predictOnUnboundedTape(level, row, count))
        << level << ' ' << row << ' ' << count;
  }
}

}  // namespace
}  // namespace tmguess
