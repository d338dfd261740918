// The operands the batch modes share: whole numbers, LEVEL and ROW, each
// checked with one error line naming the mode.
#pragma once

#include <iosfwd>
#include <string>

namespace tmguess {

// Parses a whole decimal number in [low, high]; false for anything else.
bool parseNumber(const std::string& text, long low, long high, long& value);

// LEVEL, 1..17. False, with one line on err, for anything else.
bool parseLevel(const std::string& text, const char* mode, long& level, std::ostream& err);

// What is wrong with ROW, as the rest of an error line ("ROW may hold only
// the digits 0 and 1"), or an empty string when it is the digits 0 and 1
// only, at most 559 of them, and at least one unless mayBeEmpty.
std::string rowProblem(const std::string& row, bool mayBeEmpty);

// ROW as rowProblem checks it. False, with one line on err, for anything else.
bool checkRow(const std::string& row, const char* mode, bool mayBeEmpty, std::ostream& err);

}  // namespace tmguess
