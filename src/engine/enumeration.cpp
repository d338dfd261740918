// Depth-first enumeration of machines: choice points and backtracking.
#include "engine/steps.h"

namespace tmguess {

void pushChoice(Engine& e, int i) {
  uint16_t* f = e.ChoiceStack + e.choiceTop;
  f[frameTopState] = e.topState;
  f[frameEntryIndex] = static_cast<uint16_t>(i);
  f[frameHeadTapeWord] = e.Tape[e.headWord];
  f[frameOtherTapeWord] = e.Tape[1 - e.headWord];
  f[frameHeadMask] = e.headMask;
  f[frameSpanL] = e.spanL;
  f[frameSpanR] = e.spanR;
  f[frameStepBudget] = e.stepBudget;
  f[frameProducedCount] = e.producedCount;
  e.choiceTop += frameWords;
  // The first alternative of every entry: write 0, move R, go to state 0.
  e.nextState[i] = 0;
  e.action[i] = 0;
}

void restoreFrameRun(Engine& e, const uint16_t* f) {
  const int i = f[frameEntryIndex];
  // The head's word becomes word 0: the ring looks the same from either word.
  e.Tape[0] = f[frameHeadTapeWord];
  e.Tape[1] = f[frameOtherTapeWord];
  e.headWord = 0;
  e.headMask = f[frameHeadMask];
  e.readBit = static_cast<uint16_t>(i & 1);
  e.currentState = static_cast<uint16_t>(i - (i & 1));
  e.spanL = f[frameSpanL];
  e.spanR = f[frameSpanR];
  e.stepBudget = f[frameStepBudget];
  e.producedCount = f[frameProducedCount];
}

int backtrack(Engine& e) {
  for (;;) {
    if (e.choiceTop == 0) return -1;
    const uint16_t* f = e.ChoiceStack + e.choiceTop - frameWords;
    int i = f[frameEntryIndex];
    uint16_t frameTop = f[frameTopState];
    if (e.action[i] < 3) {
      ++e.action[i];
    } else if (e.nextState[i] < frameTop) {
      e.nextState[i] += 2;
      e.action[i] = 0;
    } else if (e.nextState[i] == frameTop && frameTop < e.stateLimit) {
      // A fresh state: the next number after the highest one introduced.
      e.nextState[i] = static_cast<uint16_t>(frameTop + 2);
      e.topState = static_cast<uint16_t>(frameTop + 2);
      e.action[i] = 0;
    } else {
      e.action[i] = undefinedAction;
      e.choiceTop -= frameWords;
      e.topState = frameTop;
      continue;
    }
    restoreFrameRun(e, f);
    return i;
  }
}

}  // namespace tmguess
