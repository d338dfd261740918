// The long-tape phase: the run on all 80 Tape words, a ring of 1280 cells.
#include "engine/steps.h"

namespace tmguess {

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

}  // namespace tmguess
