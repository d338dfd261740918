// The engine's single operations, one step or hand-over at a time. The plain
// think and its companions in prognosis.cpp drive them; the situation
// record's replay and the tests call them directly.
#pragma once

#include "engine/engine.h"

namespace tmguess {

// Where a think picks the run up.
enum class SearchStart {
  ringStep,   // a ring step from the run as it stands: the first think, Space on the ring
  longStep,   // a long-tape step: Space on the long tape
  backtrack,  // the next alternative of the newest choice point: Enter, once off the long tape
};

// What a single step ended in.
enum class StepOutcome {
  goOn,      // the step went to a state other than 0
  output,    // the step went to state 0: an output event with digit readBit
  fail,      // the run failed on the ring (budget exhausted): backtrack next
  longFail,  // the run was given up on the long tape: leaveLongTape, then backtrack
};

// What an output event decided.
enum class OutputOutcome {
  goOn,         // matched the Row: counted, budget grown
  prognosis,    // at or beyond givenLength
  interrupted,  // ring mismatch and the poll took Ctrl-C; givenLength cut to producedCount
  fail,         // mismatch: leave the long tape if on it, then backtrack
};

// One ring-phase step: budget, read, look up (pushChoice on an undefined entry), carryOut.
StepOutcome ringStep(Engine& e);
// The carry-out half of a ring step for entry i: write, move, spans, span limit, next state.
StepOutcome carryOut(Engine& e, int i);
// Saves the run in a new ChoiceFrame for the undefined entry i and defines it as 0R0.
void pushChoice(Engine& e, int i);
// Puts the run saved in ChoiceFrame f back, at the moment its entry was met
// (symbol read, budget lowered, nothing written). Words 2..79 are not touched.
void restoreFrameRun(Engine& e, const uint16_t* f);
// Gives the newest choice point its next alternative and restores its run.
// Returns the entry index to carry out, or -1 when the search is exhausted.
int backtrack(Engine& e);
// Lays the ring out on the long tape after a move R (movedRight) or L hit the span limit.
void enterLongTape(Engine& e, bool movedRight);
// One long-tape step.
StepOutcome longStep(Engine& e);
// Ends the long-tape phase: longTapeMode 0, Tape words 2..79 cleared.
void leaveLongTape(Engine& e);
// Judges the output readBit at position producedCount; polls keys at ring mismatches.
OutputOutcome outputEvent(Engine& e, KeySource& keys);

// What Space does to the run before the search goes on: the shown digit
// counted and the budget grown. Returns where the search goes on from.
SearchStart prepareNextDigit(Engine& e);
// What Enter does before the search goes on: the long tape left, if the run
// is on it. Returns where the search goes on from: the next alternative.
SearchStart prepareRejection(Engine& e);

namespace plain {
// The plain search from `start` until a prognosis, an interrupt or the end.
ThinkResult searchFrom(Engine& e, KeySource& keys, SearchStart start, const Aids& aids);
}  // namespace plain

}  // namespace tmguess
