// The keys behind typed characters: what a terminal sends as text, decoded
// to the KeyCode (keys/key_codes.h) of the key that produced it.
#pragma once

#include <cstdint>

#include "keys/key_codes.h"

namespace tmguess::keys {

// The KeyCode of the key that produces the given 7-bit character on a US
// keyboard (letters, digits, punctuation, Space, Enter, Tab, Backspace, Esc
// and the Ctrl-letter combinations), or 0 when no key produces it.
uint16_t keyCodeOfChar(unsigned char ch);

}  // namespace tmguess::keys
