// The plain engine: a verbatim copy of the first engine in src/engine (new
// game, ring step, enumeration, long tape, prognosis cycle), changed only in
// its namespace and in counting the steps it makes.
#include <cstring>

#include "reference/reference_engine.h"

namespace tmguess::reference {

// ---- new game ----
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

// ---- ring step ----
StepOutcome ringStep(Engine& e) {
  if (e.stepBudget == 0) return StepOutcome::fail;
  --e.stepBudget;
  ++stepsMade;
  e.readBit = (e.Tape[e.headWord] & e.headMask) != 0;
  int i = e.currentState + e.readBit;
  if (e.action[i] == undefinedAction) pushChoice(e, i);
  return carryOut(e, i);
}

StepOutcome carryOut(Engine& e, int i) {
  uint16_t c = e.action[i];
  if (c & 1)
    e.Tape[e.headWord] |= e.headMask;
  else
    e.Tape[e.headWord] &= static_cast<uint16_t>(~e.headMask);
  if (c < 2) {
    uint16_t spanLBefore = e.spanL;
    if (e.headMask == 0x8000) {
      e.headMask = 1;
      e.headWord = 1 - e.headWord;
    } else {
      e.headMask <<= 1;
    }
    if (c == 1 || e.spanR != 0) ++e.spanR;
    if (e.spanL != 0) --e.spanL;
    if (spanLBefore == 0 && e.spanR > 31) enterLongTape(e, true);
  } else {
    uint16_t spanRBefore = e.spanR;
    if (e.headMask == 1) {
      e.headMask = 0x8000;
      e.headWord = 1 - e.headWord;
    } else {
      e.headMask >>= 1;
    }
    if (e.spanR != 0) --e.spanR;
    if (c == 3 || e.spanL != 0) ++e.spanL;
    if (spanRBefore == 0 && e.spanL > 31) enterLongTape(e, false);
  }
  e.currentState = e.nextState[i];
  return e.currentState == 0 ? StepOutcome::output : StepOutcome::goOn;
}

// ---- enumeration ----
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
    // Restore the run saved in the frame, with the head's word as word 0.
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
    return i;
  }
}

// ---- long tape ----
void enterLongTape(Engine& e, bool movedRight) {
  uint16_t h = e.headWord;
  uint16_t m = e.headMask;
  uint16_t headWordBits = e.Tape[h];
  e.Tape[3] = e.Tape[1 - h];
  if (movedRight) {
    // Every 1 lies left of the head: the bits below the head, the other word,
    // then the head's bit and the bits above it, going L.
    uint16_t below = static_cast<uint16_t>(m - 1);
    e.Tape[2] = headWordBits & below;
    e.Tape[4] = headWordBits & static_cast<uint16_t>(~below);
    e.headWord = 2;
  } else {
    uint16_t upTo = static_cast<uint16_t>(2 * m - 1);
    e.Tape[2] = headWordBits & upTo;
    e.Tape[4] = headWordBits & static_cast<uint16_t>(~upTo);
    e.headWord = 4;
  }
  e.longTapeMode = 1;
  e.Tape[0] = 0;
  e.Tape[1] = 0;
}

StepOutcome longStep(Engine& e) {
  if (e.stepBudget == 0) return StepOutcome::longFail;
  --e.stepBudget;
  ++stepsMade;
  e.readBit = (e.Tape[e.headWord] & e.headMask) != 0;
  int i = e.currentState + e.readBit;
  uint16_t c = e.action[i];
  if (c > 3) return StepOutcome::longFail;
  if (c & 1)
    e.Tape[e.headWord] |= e.headMask;
  else
    e.Tape[e.headWord] &= static_cast<uint16_t>(~e.headMask);
  if (c < 2) {
    uint16_t spanLBefore = e.spanL;
    if (e.headMask == 0x8000) {
      e.headMask = 1;
      e.headWord = e.headWord == 0 ? tapeWords - 1 : e.headWord - 1;
    } else {
      e.headMask <<= 1;
    }
    if (c == 1 || e.spanR != 0) ++e.spanR;
    if (e.spanL != 0) --e.spanL;
    if (spanLBefore == 0 && e.spanR > 1279) return StepOutcome::longFail;
  } else {
    uint16_t spanRBefore = e.spanR;
    if (e.headMask == 1) {
      e.headMask = 0x8000;
      e.headWord = e.headWord == tapeWords - 1 ? 0 : e.headWord + 1;
    } else {
      e.headMask >>= 1;
    }
    if (e.spanR != 0) --e.spanR;
    if (c == 3 || e.spanL != 0) ++e.spanL;
    if (spanRBefore == 0 && e.spanL > 1279) return StepOutcome::longFail;
  }
  e.currentState = e.nextState[i];
  return e.currentState == 0 ? StepOutcome::output : StepOutcome::goOn;
}

void leaveLongTape(Engine& e) {
  e.longTapeMode = 0;
  for (int w = 2; w < tapeWords; ++w) e.Tape[w] = 0;
}

// ---- prognosis ----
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

}  // namespace tmguess::reference
