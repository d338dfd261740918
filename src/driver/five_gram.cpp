#include "driver/five_gram.h"

namespace tmguess {

std::string fiveGramGuesses(const std::string& row) {
  // followers[c][d]: how often digit d followed the five digits c (read as a
  // binary number, oldest digit highest) at the positions guessed so far.
  int followers[32][2] = {};
  std::string guesses;
  guesses.reserve(row.size());
  unsigned context = 0;
  for (size_t p = 0; p < row.size(); ++p) {
    const int digit = row[p] - '0';
    if (p < 5) {
      guesses += '0';
    } else {
      guesses += followers[context][1] > followers[context][0] ? '1' : '0';
      ++followers[context][digit];
    }
    context = ((context << 1) | static_cast<unsigned>(digit)) & 31u;
  }
  return guesses;
}

}  // namespace tmguess
