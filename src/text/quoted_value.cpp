/*
 * Cuts the value before escaping it, so the limit counts input bytes, not characters written.
 */
#include "text/quoted_value.h"

namespace tmguess {

std::string quotedValue(std::string_view value) {
  static const char hex[] = "0123456789abcdef";
  const std::string_view shown = value.substr(0, quotedValueBytes);
  std::string quoted = "'";
  for (const char ch : shown) {
    // Plain char may be signed; 0xE9 would then be negative and index outside hex.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7F) {
      quoted += ch;
    } else {
      quoted += "\\x";
      quoted += hex[byte >> 4];
      quoted += hex[byte & 15];
    }
  }
  // A value of exactly 40 bytes gets no dots.
  if (shown.size() < value.size()) quoted += "...";
  return quoted + "'";
}

}  // namespace tmguess
