/*
 * Tests an Engine value by value and stops at the first out of range, with each index checked
 * before it is used and the table before the frames that point into it.
 */
#include "engine/engine_ranges.h"

#include <bit>

namespace tmguess {

namespace {

// States are held doubled, so odd values fail; state 0 passes, which is why the top states are
// also compared with 2.
bool isStoredState(uint16_t s, uint16_t stateLimit) { return s % 2 == 0 && s <= stateLimit; }

}  // namespace

bool withinGameRanges(const Engine& e) {
  const uint16_t limit = e.stateLimit;
  if (limit < 2 || limit > highestStateLimit || limit % 2 != 0) return false;
  if (e.topState < 2 || !isStoredState(e.topState, limit) || !isStoredState(e.currentState, limit)) return false;
  for (int i = 0; i < tableSize; ++i) {
    if (e.action[i] > undefinedAction) return false;
    // Entry i is a state plus the symbol read, so limit 4 allows defined entries up to 5.
    if (e.action[i] != undefinedAction && (i > limit + 1 || !isStoredState(e.nextState[i], limit))) return false;
  }
  if (!std::has_single_bit(e.headMask) || e.headWord >= tapeWords) return false;
  if (e.spanR > spanCeiling || e.spanL > spanCeiling || e.readBit > 1 || e.stepBudget > budgetCeiling) return false;
  if (e.producedCount > rowLength || e.givenLength > rowLength) return false;
  if (e.choiceTop % frameWords != 0 || e.choiceTop > choiceStackWords) return false;
  for (int top = 0; top < e.choiceTop; top += frameWords) {
    const uint16_t* f = e.ChoiceStack + top;
    const uint16_t i = f[frameEntryIndex];
    if (f[frameTopState] < 2 || !isStoredState(f[frameTopState], limit)) return false;
    if (i > limit + 1 || e.action[i] == undefinedAction) return false;
    if (!std::has_single_bit(f[frameHeadMask]) || f[frameStepBudget] > budgetCeiling ||
        f[frameProducedCount] > rowLength)
      return false;
  }
  return true;
}

}  // namespace tmguess
