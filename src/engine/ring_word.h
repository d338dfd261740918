// The 32-cell ring held as one 32-bit word turned so that the head's cell is
// bit 0 and the cell k steps to the right of the head is bit k. A move is a
// rotation, and the ring looks the same wherever the head stands.
//
// The Engine keeps the ring in absolute form instead: Tape words 0 and 1 with
// the head at headWord/headMask. The absolute position of the head, counted
// from bit 0 of word 0 in direction R, is kept beside the turned word so the
// absolute form can be rebuilt at every hand-over.
#pragma once

#include <bit>
#include <cstdint>

namespace tmguess::ring {

// A move R brings the cell right of the head to bit 0: the word turns right
// by 1, and the position grows by 1. A move L turns it by 31, which is -1,
// and the position grows by 31, which is -1 modulo 32. Only the low five
// bits of `turn` count.
inline constexpr uint32_t turnRight = 1;
inline constexpr uint32_t turnLeft = 31;
inline uint32_t moved(uint32_t turnedWord, uint32_t turn) { return std::rotr(turnedWord, static_cast<int>(turn & 31)); }

// The ring's two Tape words as one word, word 0 in the low half.
inline uint32_t joined(uint16_t word0, uint16_t word1) { return uint32_t{word0} | uint32_t{word1} << 16; }

// The turned word for the ring `absolute` with the head at absolute position `position`.
inline uint32_t turned(uint32_t absolute, uint32_t position) { return std::rotr(absolute, static_cast<int>(position & 31)); }

// The ring in absolute form again.
inline uint32_t absolute(uint32_t turnedWord, uint32_t position) {
  return std::rotl(turnedWord, static_cast<int>(position & 31));
}

// The ring seen from the head's own Tape word: that word in the low half, the
// other word in the high half. This is what a ChoiceFrame saves, together
// with the head's bit within its word.
inline uint32_t fromHeadWord(uint32_t turnedWord, uint32_t position) {
  return std::rotl(turnedWord, static_cast<int>(position & 15));
}

}  // namespace tmguess::ring
