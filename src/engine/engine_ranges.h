// The ranges a game keeps every value of the Engine in. The fast search
// takes only an Engine within them, and a situation record is refused unless
// it is within them; each adds checks of its own.
#pragma once

#include "engine/engine.h"

namespace tmguess {

inline constexpr uint16_t highestStateLimit = 34;  // level 17
inline constexpr uint16_t spanCeiling = 1280;      // the long tape's cells: no span of a run goes beyond it

// Whether every value lies in the range a game keeps it in:
// - the level's states (stateLimit even, 2..34) and no others: topState and
//   currentState stored states of the level, entries defined only for them,
//   each going to one of them, every action 0..4;
// - a head of one bit on a word of the tape, spans within the long tape,
//   readBit 0 or 1, budgets within 0..32000;
// - producedCount and givenLength within the Row;
// - frames filling the stack from word 0, each with topState a stored state
//   of the level, its entry a defined entry of the level, a head of one bit,
//   a budget within the ceiling and producedCount within the Row.
// Tape words, the Row's cells, pollCounter, longTapeMode and the nextState of
// undefined entries are not looked at.
bool withinGameRanges(const Engine& e);

}  // namespace tmguess
