// The five-gram baseline: its guesses on small rows worked out by hand, and
// on random rows against a count made straight from its definition.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "driver/five_gram.h"

namespace tmguess {
namespace {

TEST(FiveGram, GuessesOnSmallRows) {
  struct Case {
    const char* row;      // 0s and 1s
    const char* guesses;  // the baseline's guess at each position
  };
  const Case cases[] = {
      {"", ""},
      {"1", "0"},
      {"11111", "00000"},            // fewer than five digits before: 0
      {"111111", "000000"},          // 11111 not seen before position 5
      {"1111111", "0000001"},        // 11111 was followed by 1 once
      {"01010101", "00000001"},      // 01010 seen at 5 (then 1); 10101 only at 6
      {"0000010000000", "0000000000010"},  // 00000: 1 after it at 5, so 1 at 11; 0 there makes a tie at 12
      // 00000 followed by 1 at 5 and 11, by 0 at 17: still 1 at 18, a tie at 19.
      {"00000100000100000000", "00000000000100000110"},
  };
  for (const Case& c : cases) EXPECT_EQ(fiveGramGuesses(c.row), c.guesses) << c.row;
}

// For every position, the followers of its five digits counted over every
// earlier position that has five digits before it.
std::string guessesByDefinition(const std::string& row) {
  std::string guesses;
  for (size_t p = 0; p < row.size(); ++p) {
    int ones = 0, zeros = 0;
    for (size_t q = 5; p >= 5 && q < p; ++q) {
      if (row.compare(q - 5, 5, row, p - 5, 5) != 0) continue;
      (row[q] == '1' ? ones : zeros)++;
    }
    guesses += ones > zeros ? '1' : '0';
  }
  return guesses;
}

TEST(FiveGram, AgreesWithItsDefinitionOnRandomRows) {
  std::mt19937 random(17);
  for (int n = 0; n < 200; ++n) {
    std::string row(random() % 120, '0');
    // Rows with few ones as well as even ones, so that contexts repeat often.
    const unsigned bias = 2 + random() % 3;
    for (char& d : row) d = random() % bias == 0 ? '1' : '0';
    ASSERT_EQ(fiveGramGuesses(row), guessesByDefinition(row)) << row;
  }
}

}  // namespace
}  // namespace tmguess
