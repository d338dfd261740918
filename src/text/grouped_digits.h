// A count as people read it: its digits in groups of three from the right,
// a comma between the groups. Made in place, without allocating, so that it
// can be shown while the program thinks.
#pragma once

#include <cstdint>

namespace tmguess {

// Room for the longest, 18,446,744,073,709,551,615, and the NUL after it.
inline constexpr int groupedDigitsSize = 27;

struct GroupedDigits {
  char text[groupedDigitsSize];  // the digits and commas, NUL-terminated: 1 to 26 characters
};

// 0 gives "0", 999 "999", 1000 "1,000", 1234567 "1,234,567".
GroupedDigits groupedDigits(uint64_t n);

}  // namespace tmguess
