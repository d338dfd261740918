#include "driver/operands.h"

#include <ostream>

#include "engine/engine.h"
#include "text/quoted_value.h"

namespace tmguess {

bool parseNumber(const std::string& text, long low, long high, long& value) {
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

bool parseLevel(const std::string& text, const char* mode, long& level, std::ostream& err) {
  if (parseNumber(text, 1, 17, level)) return true;
  err << "tmguess-batch " << mode << ": LEVEL must be a whole number from 1 to 17, not " << quotedValue(text) << '\n';
  return false;
}

bool checkRow(const std::string& row, const char* mode, bool mayBeEmpty, std::ostream& err) {
  for (char ch : row) {
    if (ch != '0' && ch != '1') {
      err << "tmguess-batch " << mode << ": ROW may hold only the digits 0 and 1\n";
      return false;
    }
  }
  if (row.size() > rowLength - 1) {
    err << "tmguess-batch " << mode << ": ROW is " << row.size() << " digits long; at most " << rowLength - 1
        << " are allowed\n";
    return false;
  }
  if (row.empty() && !mayBeEmpty) {
    err << "tmguess-batch " << mode << ": ROW is empty; it needs at least one digit\n";
    return false;
  }
  return true;
}

}  // namespace tmguess
