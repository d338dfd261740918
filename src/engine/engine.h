// The prediction engine's data and operations: the plain engine, one step
// at a time, every register in the Engine struct. It is the definition of
// what a think computes. The game thinks with the accelerated search of
// src/search (search/think.h), which must leave the Engine, its results and
// its keyboard polls exactly as these operations would; the differential
// test holds the two side by side.
//
// The engine builds a two-symbol Turing machine entry by entry while running
// it, enumerating machines depth-first. States are stored doubled everywhere,
// so a table index is the stored state plus the symbol read.
#pragma once

#include <bit>
#include <cstdint>

#include "keys/key_source.h"
#include "engine/still_thinking.h"

namespace tmguess {

inline constexpr int tableSize = 40;          // TransitionTable entries: states 0..19, two symbols each
inline constexpr int tapeWords = 80;          // words of the long tape; words 0 and 1 are the ring
inline constexpr int frameWords = 9;          // words of one ChoiceFrame
inline constexpr int choiceStackWords = 360;  // room for 40 ChoiceFrames
inline constexpr int rowLength = 560;         // cells of the Row
inline constexpr uint16_t undefinedAction = 4;
inline constexpr uint16_t budgetCeiling = 32000;
// Ring mismatches from one keyboard poll to the next: the polls fall on the
// 1st, 2049th, 4097th, ... ring mismatch counted by pollCounter, the counts
// whose low bits, pollEvery - 1, are all 0. A power of two, so that those
// bits are a mask and the period divides pollCounter's wrap at 65536.
inline constexpr uint32_t pollEvery = 2048;
static_assert(std::has_single_bit(pollEvery) && pollEvery <= 65536);

// Word offsets inside a ChoiceFrame.
enum FrameWord : int {
  frameTopState = 0,       // topState when the entry was met
  frameEntryIndex = 1,     // TransitionTable index the frame enumerates
  frameHeadTapeWord = 2,   // the ring word that held the head
  frameOtherTapeWord = 3,  // the other ring word
  frameHeadMask = 4,       // headMask
  frameSpanL = 5,          // spanL
  frameSpanR = 6,          // spanR
  frameStepBudget = 7,     // stepBudget, already lowered for the step that met the entry
  frameProducedCount = 8,  // producedCount
};

// Every variable of the engine, plus the Row it compares outputs with.
struct Engine {
  uint16_t action[tableSize];              // ActionCode per entry: 0..3 = write code&1, move R (<2) or L; 4 = undefined
  uint16_t nextState[tableSize];           // next state per entry, stored doubled; meaningless while undefined
  uint16_t Tape[tapeWords];                // cell (w, b) is bit b of word w; ring phase uses words 0 and 1 only
  uint16_t headWord;                       // word under the head: 0..1 on the ring, 0..79 on the long tape
  uint16_t headMask;                       // the head's bit within headWord, exactly one bit set
  uint16_t currentState;                   // state of the machine, stored doubled, 0..34
  uint16_t readBit;                        // symbol read by the latest step, 0 or 1
  uint16_t stepBudget;                     // steps the run may still make, 0..32000
  uint16_t spanR;                          // how far the head stands right of the leftmost 1 (0 when not right of it)
  uint16_t spanL;                          // how far the head stands left of the rightmost 1 (0 when not left of it)
  uint16_t longTapeMode;                   // 0 = ring phase, 1 = long-tape phase
  uint16_t topState;                       // highest state introduced so far, stored doubled, 2..stateLimit
  uint16_t stateLimit;                     // 2 x level, 2..34
  uint16_t ChoiceStack[choiceStackWords];  // ChoiceFrames of 9 words, stacked from word 0
  uint16_t choiceTop;                      // index of the first free ChoiceStack word, a multiple of 9
  uint16_t producedCount;                  // outputs of the run that count; the position of its next output, 0..560
  uint16_t pollCounter;                    // ring-phase mismatches since the program started, mod 65536
  uint16_t Row[rowLength];                 // the user's row as held, each cell 0 or 1
  uint16_t givenLength;                    // digits fixed by the user, 0..560; also the editing position
};

// How a think ended.
enum class ThinkResult {
  prognosis,    // an output at or beyond givenLength: readBit for position producedCount
  interrupted,  // Ctrl-C at a poll: givenLength was cut to producedCount; readBit is the digit
  exhausted,    // no choice point left: the level is too small
};

// Puts the engine in its state after power-on: zero everywhere, the Row all 0.
void clearEngine(Engine& e);

// Sets up a new game at the level stateLimit / 2 (stateLimit must be set).
void newGame(Engine& e);

namespace plain {

// What a plain think did besides its result, for tests and measurements; no
// part of the engine's state.
struct Tally {
  uint64_t steps = 0;     // ring and long-tape steps made, counted as they are made
  uint64_t rejected = 0;  // machines rejected: backtracks that gave a choice point its next alternative
};

// What a plain think may use besides the Engine and the keyboard; neither
// changes any result.
struct Aids {
  ThinkObserver* observer = nullptr;  // told that a long think goes on; may be null
  Tally* tally = nullptr;             // counts the steps; may be null
};

// The first think of a game: steps from the initial configuration.
ThinkResult think(Engine& e, KeySource& keys, const Aids& aids = {});

// Space: counts the shown digit as produced, grows the budget and continues the run.
ThinkResult nextDigit(Engine& e, KeySource& keys, const Aids& aids = {});

// Enter: rejects the current machine (leaving the long tape first) and searches on.
ThinkResult rejectPrognosis(Engine& e, KeySource& keys, const Aids& aids = {});

}  // namespace plain

// The step budget grown for a counted digit (producedCount already raised).
inline uint16_t grownBudget(uint16_t stepBudget, uint16_t producedCount) {
  unsigned sum = stepBudget + 4u * (producedCount + 2u);
  return static_cast<uint16_t>(sum > budgetCeiling ? budgetCeiling : sum);
}

// Counts the digit at producedCount as produced and grows the budget for it:
// a matched output, or Space on a shown prognosis.
inline void countShownDigit(Engine& e) {
  ++e.producedCount;
  e.stepBudget = grownBudget(e.stepBudget, e.producedCount);
}

// The producedCount saved in the top ChoiceFrame, or 0 with the stack empty.
inline uint16_t topFrameProducedCount(const Engine& e) {
  return e.choiceTop == 0 ? 0 : e.ChoiceStack[e.choiceTop - frameWords + frameProducedCount];
}

}  // namespace tmguess
