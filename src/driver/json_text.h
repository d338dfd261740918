// JSON as the sweep writes and reads it back: strings written with the
// escapes JSON needs, and a line read as one complete JSON object whose
// members of the top level are kept.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tmguess {

// Writes text (UTF-8) as a JSON string, quotes included: '"' and '\' escaped,
// control characters as \n, \t or \u00XX, every other byte as it is.
void writeJsonString(std::ostream& out, std::string_view text);

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view text);

// A member's value at the top level of an object.
struct JsonValue {
  enum class Kind {
    string,  // text: the string, its escapes decoded to UTF-8
    number,  // text: the number as written
    null,    // text: empty
    other,   // true, false, an array or an object; text: empty
  };
  Kind kind = Kind::null;  // what the value is
  std::string text;        // as the kind says
};

// The members of an object's top level, in the order written.
using JsonMembers = std::vector<std::pair<std::string, JsonValue>>;

// True when line (blanks around it allowed) is exactly one complete JSON
// object, nested no deeper than 64; its members are then put in members.
bool readJsonObject(std::string_view line, JsonMembers& members);

// The value of the member named, or null when the object has none.
const JsonValue* member(const JsonMembers& members, std::string_view name);

}  // namespace tmguess
