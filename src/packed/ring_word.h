// A ring-phase run's tape as one 64-bit word seen from the head: bit d holds
// the cell d steps to the right of the head (d = 0..31), bit 64 - d the cell
// d steps to the left (d = 1..31), and bit 32 the cell 32 steps away on
// either side. A move is a rotation.
//
// On the ring every 1 lies within 31 cells of the head, on one side of it or
// between the outermost two, so this word holds the run's unbounded tape
// exactly, and more: it tells on which side of the head each 1 lies, which
// the Engine's 32-cell ring leaves to the span counters. So the counters can
// be read off the word (spanROf, spanLOf), and the span limit, the first
// move that leaves a 1 32 cells behind the head, is the first move that
// sets bit 32: a 1 32 cells to the left or to the right is that bit either
// way. Between steps bit 32 is 0.
//
// The Engine keeps the ring in absolute form instead: Tape words 0 and 1
// with the head at headWord/headMask. The absolute position of the head,
// counted from bit 0 of word 0 in direction R, is kept beside the word so
// the absolute form can be rebuilt at every hand-over.
#pragma once

#include <bit>
#include <cstdint>

namespace tmguess::ring {

// A move R brings the cell right of the head to bit 0: the word turns right
// by 1, and the position grows by 1. A move L turns it by 63, which is -1,
// and the position grows by 63, which is -1 modulo 32. Only the low six
// bits of `turn` count for the word, the low five for the position.
inline constexpr uint32_t turnRight = 1;
inline constexpr uint32_t turnLeft = 63;
inline constexpr uint64_t oppositeBit = uint64_t{1} << 32;
// Whether a word has bit 32 set: a bit test, which needs no register to
// hold the 64-bit mask (the step loop is short of registers).
inline bool opposite(uint64_t word) {
#if defined(__x86_64__) && defined(__GCC_ASM_FLAG_OUTPUTS__)
  bool set;
  asm("btq $32, %[word]" : "=@ccc"(set) : [word] "r"(word));
  return set;
#else
  return ((word >> 32) & 1) != 0;
#endif
}
inline uint64_t moved(uint64_t word, uint32_t turn) { return std::rotr(word, static_cast<int>(turn & 63)); }

// The ring's two Tape words as one word, word 0 in the low half.
inline uint32_t joined(uint16_t word0, uint16_t word1) { return uint32_t{word0} | uint32_t{word1} << 16; }

// The 32-cell ring turned to the head at absolute position `position`:
// bit k is the cell k steps to the right.
inline uint32_t turned(uint32_t absolute, uint32_t position) {
  return std::rotr(absolute, static_cast<int>(position & 31));
}

// The 32-cell ring turned to the head, of a word. Bit 32 folds onto the
// head's cell: after the span limit's move that is where the Engine's ring
// has the 1 left behind, the head's own cell being blank.
inline uint32_t folded(uint64_t word) { return static_cast<uint32_t>(word) | static_cast<uint32_t>(word >> 32); }

// The 32-cell ring in absolute form.
inline uint32_t absolute(uint64_t word, uint32_t position) {
  return std::rotl(folded(word), static_cast<int>(position & 31));
}

// The ring seen from the head's own Tape word: that word in the low half, the
// other word in the high half. This is what a ChoiceFrame saves, together
// with the head's bit within its word.
inline uint32_t fromHeadWord(uint64_t word, uint32_t position) {
  return std::rotl(folded(word), static_cast<int>(position & 15));
}

// The span counters of a word: how far the farthest 1 to the left, and to
// the right, lies from the head, or 0 where there is none.
inline uint32_t spanROf(uint64_t word) {
  uint32_t left = static_cast<uint32_t>(word >> 32);
  return left == 0 ? 0 : 32 - static_cast<uint32_t>(std::countr_zero(left));
}
inline uint32_t spanLOf(uint64_t word) {
  uint32_t right = static_cast<uint32_t>(word) & ~1u;
  return right == 0 ? 0 : 31 - static_cast<uint32_t>(std::countl_zero(right));
}

// The word of a 32-cell ring turned to the head, with the span counters that
// say where its 1s lie: those within spanL cells to the right, and within
// spanR to the left. False when the counters do not fit the ring: a 1 outside
// the stretch they give, no 1 at either end of it, or counters too far apart
// for the ring. A game's ring always fits its counters.
inline bool unfolded(uint32_t turnedRing, uint32_t spanR, uint32_t spanL, uint64_t& word) {
  if (spanR > 31 || spanL > 31 || (spanR != 0 && spanL != 0 && spanR + spanL > 31)) return false;
  const uint32_t right = turnedRing & ((2u << spanL) - 1);                          // bits 0..spanL
  const uint32_t left = spanR == 0 ? 0 : turnedRing & ~((1u << (32 - spanR)) - 1);  // bits 32-spanR..31
  if ((right | left) != turnedRing) return false;
  word = right | uint64_t{left} << 32;
  return spanROf(word) == spanR && spanLOf(word) == spanL;
}

}  // namespace tmguess::ring
