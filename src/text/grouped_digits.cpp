#include "text/grouped_digits.h"

namespace tmguess {

GroupedDigits groupedDigits(uint64_t n) {
  // Written from the right, then moved to the start.
  char reversed[groupedDigitsSize];
  int length = 0;
  for (int digits = 0;; ++digits) {
    if (digits > 0 && digits % 3 == 0) reversed[length++] = ',';
    reversed[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
    if (n == 0) break;
  }
  GroupedDigits grouped;
  for (int k = 0; k < length; ++k) grouped.text[k] = reversed[length - 1 - k];
  grouped.text[length] = '\0';
  return grouped;
}

}  // namespace tmguess
