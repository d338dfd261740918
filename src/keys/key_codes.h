// KeyCode values: the key's set-1 scan code (US keyboard) times 256 plus the
// character it produces in code page 437 (0 for keys without a character).
#pragma once

#include <cstdint>

namespace tmguess::keys {

inline constexpr uint16_t esc = 0x011B;
inline constexpr uint16_t digit1 = 0x0231;
inline constexpr uint16_t digit0 = 0x0B30;
inline constexpr uint16_t backspace = 0x0E08;
inline constexpr uint16_t w = 0x1177;
inline constexpr uint16_t r = 0x1372;
inline constexpr uint16_t y = 0x1579;
inline constexpr uint16_t shiftY = 0x1559;
inline constexpr uint16_t enter = 0x1C0D;
inline constexpr uint16_t g = 0x2267;
inline constexpr uint16_t c = 0x2E63;
inline constexpr uint16_t ctrlC = 0x2E03;
inline constexpr uint16_t n = 0x316E;
inline constexpr uint16_t m = 0x326D;
inline constexpr uint16_t space = 0x3920;
inline constexpr uint16_t up = 0x4800;

// The KeyCode of the main-row digit key d (0..9).
constexpr uint16_t digit(int d) { return d == 0 ? digit0 : static_cast<uint16_t>(257 * d + 304); }

// The digit 0..9 of a main-row digit key, or -1 for any other KeyCode.
constexpr int digitOf(int key) {
  if (key == digit0) return 0;
  int k = key - 304;
  if (k >= 257 && k % 257 == 0 && k / 257 <= 9) return k / 257;
  return -1;
}

}  // namespace tmguess::keys
