// A value the user gave (an argument, an option's value, a key of a script,
// an environment variable's value), as an error message names it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tmguess {

// The most bytes of a value a message shows.
inline constexpr std::size_t quotedValueBytes = 40;

// The value in single quotes: at most its first quotedValueBytes bytes, with
// "..." before the closing quote when more followed, and every byte outside
// printable ASCII (controls, DEL, bytes from 0x80 on) written as \xNN, so a
// message stays one short line that puts nothing but text on a terminal.
std::string quotedValue(std::string_view value);

}  // namespace tmguess
