/*
 * Tests operands character by character in parseNumber and rowProblem, which print nothing, and
 * lets parseLevel and checkRow put the mode's error line around them.
 */
#include "driver/operands.h"

#include <ostream>
#include <string>

#include "engine/engine.h"
#include "text/quoted_value.h"

namespace tmguess {

bool parseNumber(const std::string& text, long low, long high, long& value) {
  // Nine digits reach at most 999999999, which fits even a 32-bit long, so v cannot overflow; in
  // return, ten characters fail even as 0000000001.
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  if (v < low || v > high) return false;
  // Written only on success, so a caller's default survives a failure.
  value = v;
  return true;
}

bool parseLevel(const std::string& text, const char* mode, long& level, std::ostream& err) {
  if (parseNumber(text, 1, 17, level)) return true;
  err << "tmguess-batch " << mode << ": LEVEL must be a whole number from 1 to 17, not " << quotedValue(text) << '\n';
  return false;
}

std::string rowProblem(const std::string& row, bool mayBeEmpty) {
  for (char ch : row) {
    if (ch != '0' && ch != '1') return "ROW may hold only the digits 0 and 1";
  }
  // The characters were tested first, so a row that is both too long and holds other characters is
  // reported for the characters.
  if (row.size() > rowLength - 1) {
    return "ROW is " + std::to_string(row.size()) + " digits long; at most " + std::to_string(rowLength - 1) +
           " are allowed";
  }
  if (row.empty() && !mayBeEmpty) return "ROW is empty; it needs at least one digit";
  return {};
}

bool checkRow(const std::string& row, const char* mode, bool mayBeEmpty, std::ostream& err) {
  const std::string problem = rowProblem(row, mayBeEmpty);
  if (problem.empty()) return true;
  err << "tmguess-batch " << mode << ": " << problem << '\n';
  return false;
}

}  // namespace tmguess
