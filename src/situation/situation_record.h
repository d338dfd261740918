// The situation record: a whole game as 1019 little-endian 16-bit words
// (2038 bytes, no header), and the way back from it to a running game.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/game.h"

namespace tmguess {

inline constexpr int situationRecordWords = 1019;
inline constexpr std::size_t situationRecordBytes = 2 * situationRecordWords;  // 2038

// The record exactly as it stands in the file.
struct SituationRecord {
  unsigned char bytes[situationRecordBytes];
};

// Word index of each field in the record.
enum RecordWord : int {
  recReadBit = 0,
  recHeadWord = 1,
  recStateLimit = 2,
  recTopState = 3,
  recProducedCount = 4,
  recGivenLength = 5,
  recCurrentState = 6,
  recStepBudget = 7,
  recChoiceTop = 8,
  recSpanR = 9,
  recSpanL = 10,
  recHeadMask = 11,
  recNextState = 12,  // 40 words, entries 0..39
  recAction = 52,     // 40 words, entries 0..39
  recTape = 92,       // Tape words 0 and 1
  recPaintedTo = 94,
  recChoiceStack = 95,  // 360 words, all 40 frame slots
  recRow = 455,         // 560 cells
  recHours = 1015,      // low 16 bits
  recMinutes = 1016,
  recSeconds = 1017,
  recHundredths = 1018,
};

// Word k of the record, and setting it; independent of the host's byte order.
inline uint16_t recordWord(const SituationRecord& r, int k) {
  return static_cast<uint16_t>(r.bytes[2 * k] | (r.bytes[2 * k + 1] << 8));
}
inline void setRecordWord(SituationRecord& r, int k, uint16_t value) {
  r.bytes[2 * k] = static_cast<unsigned char>(value & 0xFF);
  r.bytes[2 * k + 1] = static_cast<unsigned char>(value >> 8);
}

// Copies the situation of a game into a record (the clock fields cut to 16 bits).
void packSituation(const Game& game, SituationRecord& record);

// Checks every value of the record and rebuilds its run by replaying it from
// the top ChoiceFrame. When the record holds a situation the engine can be in
// at a prognosis, the game takes it over (with the phase and long-tape words
// the replay found) and true is returned; otherwise the game is left exactly
// as it was and false is returned.
bool restoreSituation(const SituationRecord& record, Game& game);

}  // namespace tmguess
