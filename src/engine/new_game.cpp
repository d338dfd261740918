// Power-on state and the new-game reset.
#include <cstring>

#include "engine/engine.h"

namespace tmguess {

void clearEngine(Engine& e) { std::memset(&e, 0, sizeof e); }

void newGame(Engine& e) {
  for (int i = 1; i < tableSize; ++i) e.action[i] = undefinedAction;
  // Entry (0,0) is fixed for the whole game: write 1, move R, go to state 1.
  e.nextState[0] = 2;
  e.action[0] = 1;
  // That entry applied to a blank tape: a single 1 at (0,3), the head on (0,4).
  e.Tape[0] = 8;
  for (int w = 1; w < tapeWords; ++w) e.Tape[w] = 0;
  e.headWord = 0;
  e.headMask = 16;
  e.topState = 2;
  e.currentState = 2;
  e.producedCount = 0;
  e.givenLength = 0;
  e.choiceTop = 0;
  e.stepBudget = 7;
  e.spanR = 1;
  e.spanL = 0;
  e.longTapeMode = 0;
}

}  // namespace tmguess
