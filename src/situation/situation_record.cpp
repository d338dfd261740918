// Packing a game into a situation record, and checking and replaying a record
// before a game takes it over.
#include "situation/situation_record.h"

#include "engine/engine_ranges.h"
#include "engine/steps.h"

namespace tmguess {

namespace {

constexpr uint16_t highestPrognosis = rowLength - 1;

// One field of the record: its words, and the values of the game they hold.
struct RecordField {
  int word;                                        // the field's first word in the record, 0..1018
  int count;                                       // its words, 1..560
  uint16_t (*get)(const Game& game, int k);        // the value of word k of the field, 0..count-1
  void (*set)(Game& game, int k, uint16_t value);  // sets it from the record
};

// A 16-bit variable of the Engine, one word.
template <uint16_t Engine::*variable>
constexpr RecordField engineWord(int word) {
  return {word, 1, [](const Game& g, int) { return g.engine.*variable; },
          [](Game& g, int, uint16_t value) { g.engine.*variable = value; }};
}

// The first `count` words of an array of the Engine.
template <auto array>
constexpr RecordField engineWords(int word, int count) {
  return {word, count, [](const Game& g, int k) { return (g.engine.*array)[k]; },
          [](Game& g, int k, uint16_t value) { (g.engine.*array)[k] = value; }};
}

// A field of the thinking clock (the hours cut to their low 16 bits).
template <auto field>
constexpr RecordField clockWord(int word) {
  return {word, 1, [](const Game& g, int) { return static_cast<uint16_t>(g.clock.ElapsedTime.*field); },
          [](Game& g, int, uint16_t value) { g.clock.ElapsedTime.*field = value; }};
}

// Every field, in the order of the record; packing and unpacking both go by it.
constexpr RecordField recordFields[] = {
    engineWord<&Engine::readBit>(recReadBit),
    engineWord<&Engine::headWord>(recHeadWord),
    engineWord<&Engine::stateLimit>(recStateLimit),
    engineWord<&Engine::topState>(recTopState),
    engineWord<&Engine::producedCount>(recProducedCount),
    engineWord<&Engine::givenLength>(recGivenLength),
    engineWord<&Engine::currentState>(recCurrentState),
    engineWord<&Engine::stepBudget>(recStepBudget),
    engineWord<&Engine::choiceTop>(recChoiceTop),
    engineWord<&Engine::spanR>(recSpanR),
    engineWord<&Engine::spanL>(recSpanL),
    engineWord<&Engine::headMask>(recHeadMask),
    engineWords<&Engine::nextState>(recNextState, tableSize),
    engineWords<&Engine::action>(recAction, tableSize),
    engineWords<&Engine::Tape>(recTape, 2),  // the ring; the long tape's words are not kept
    {recPaintedTo, 1, [](const Game& g, int) { return g.display.paintedTo; },
     [](Game& g, int, uint16_t value) { g.display.paintedTo = value; }},
    engineWords<&Engine::ChoiceStack>(recChoiceStack, choiceStackWords),
    engineWords<&Engine::Row>(recRow, rowLength),
    clockWord<&ElapsedClock::hours>(recHours),
    clockWord<&ElapsedClock::minutes>(recMinutes),
    clockWord<&ElapsedClock::seconds>(recSeconds),
    clockWord<&ElapsedClock::hundredths>(recHundredths),
};

// The fields follow each other without a gap and fill the record.
constexpr bool fieldsFillTheRecord() {
  int next = 0;
  for (const RecordField& f : recordFields) {
    if (f.word != next) return false;
    next += f.count;
  }
  return next == situationRecordWords;
}
static_assert(fieldsFillTheRecord(), "the record's fields must follow each other and fill its 1019 words");

// Copies every field the record carries into game; nothing else changes.
void unpack(const SituationRecord& r, Game& game) {
  for (const RecordField& f : recordFields)
    for (int k = 0; k < f.count; ++k) f.set(game, k, recordWord(r, f.word + k));
}

// Every value in the range the engine, the row and the clock keep it in at
// a prognosis.
bool valuesInRange(const Game& game) {
  const Engine& e = game.engine;
  if (!withinGameRanges(e)) return false;
  const uint16_t limit = e.stateLimit;
  // A prognosis is always shown from a run that has met at least entry (1,0),
  // and the search never holds more than 2 x level + 1 frames.
  if (e.choiceTop % frameWords != 0 || e.choiceTop < frameWords || e.choiceTop > frameWords * (limit + 1)) return false;
  if (e.currentState != 0 || e.producedCount > highestPrognosis || game.display.paintedTo > rowLength) return false;

  // Each frame belongs to one defined entry, and no two to the same one. This
  // keeps the stack within its 40 frames however the search goes on: a frame
  // is pushed only for an undefined entry.
  bool entryHasFrame[tableSize] = {};
  for (int top = 0; top < e.choiceTop; top += frameWords) {
    const uint16_t i = e.ChoiceStack[top + frameEntryIndex];
    if (entryHasFrame[i]) return false;
    entryHasFrame[i] = true;
  }

  for (int p = 0; p < rowLength; ++p)
    if (e.Row[p] > 1) return false;
  const ElapsedClock& t = game.clock.ElapsedTime;
  return t.minutes < 60 && t.seconds < 60 && t.hundredths < 100;
}

// Runs the machine of `run` from its top frame as backtracking restores it,
// counting every output below the recorded producedCount as a produced digit,
// up to the output event at the recorded producedCount. False when the run
// fails on the way (budget, undefined entry, span limit) or passes that count.
// Steps between two counted outputs are bounded by the budget (at most 32000),
// and at most 560 outputs are counted.
bool replayToOutput(Engine& run, uint16_t producedCount) {
  const uint16_t* f = run.ChoiceStack + run.choiceTop - frameWords;
  const int i = f[frameEntryIndex];
  if (run.action[i] == undefinedAction) return false;
  restoreFrameRun(run, f);
  for (int w = 2; w < tapeWords; ++w) run.Tape[w] = 0;
  run.longTapeMode = 0;

  StepOutcome outcome = carryOut(run, i);
  for (;;) {
    switch (outcome) {
      case StepOutcome::goOn:
        break;
      case StepOutcome::output:
        if (run.producedCount == producedCount) return true;
        if (run.producedCount > producedCount) return false;
        countShownDigit(run);
        break;
      case StepOutcome::fail:
      case StepOutcome::longFail:
        return false;
    }
    if (run.longTapeMode) {
      outcome = longStep(run);
    } else {
      // ringStep would push a choice point at an undefined entry; a replay
      // only retraces the steps that were made, so it gives up there.
      if (run.stepBudget == 0) return false;
      const int next = run.currentState + ((run.Tape[run.headWord] & run.headMask) != 0 ? 1 : 0);
      if (run.action[next] == undefinedAction) return false;
      outcome = ringStep(run);
    }
  }
}

// Whether the replayed run stands where the record says the run stood.
bool arrivedAsRecorded(const Engine& run, const Engine& recorded) {
  if (run.readBit != recorded.readBit || run.stepBudget != recorded.stepBudget || run.spanR != recorded.spanR ||
      run.spanL != recorded.spanL || run.headMask != recorded.headMask || run.currentState != 0)
    return false;
  if (run.longTapeMode)
    return run.headWord == recorded.headWord && run.Tape[0] == recorded.Tape[0] && run.Tape[1] == recorded.Tape[1];
  // On the ring, backtracking puts the head's word into word 0, so the two
  // words may stand swapped; the ring looks the same from either.
  if (recorded.headWord > 1) return false;
  return run.Tape[run.headWord] == recorded.Tape[recorded.headWord] &&
         run.Tape[1 - run.headWord] == recorded.Tape[1 - recorded.headWord];
}

}  // namespace

void packSituation(const Game& game, SituationRecord& record) {
  for (const RecordField& f : recordFields)
    for (int k = 0; k < f.count; ++k) setRecordWord(record, f.word + k, f.get(game, k));
}

bool restoreSituation(const SituationRecord& record, Game& game) {
  // Everything is worked out on copies; the game changes only at the end.
  Game candidate = game;
  unpack(record, candidate);
  if (!valuesInRange(candidate)) return false;
  Engine run = candidate.engine;
  if (!replayToOutput(run, candidate.engine.producedCount)) return false;
  if (!arrivedAsRecorded(run, candidate.engine)) return false;

  // What the record does not carry comes from the replay: the phase and,
  // on the long tape, the words beyond the ring.
  Engine& e = candidate.engine;
  e.longTapeMode = run.longTapeMode;
  for (int w = 2; w < tapeWords; ++w) e.Tape[w] = run.longTapeMode ? run.Tape[w] : 0;
  game = candidate;
  return true;
}

}  // namespace tmguess
