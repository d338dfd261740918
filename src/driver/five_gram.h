// The five-gram baseline that scores are measured against: it guesses each
// digit of a row from the five digits before it.
#pragma once

#include <string>

namespace tmguess {

// The baseline's guess at every position p of row (a string of 0s and 1s):
// for p >= 5, the digit that followed the five digits before p more often at
// the earlier positions with the same five digits before them; a tie, a five
// never seen before, and p < 5 guess 0. Returns the guesses as 0s and 1s,
// one per position.
std::string fiveGramGuesses(const std::string& row);

}  // namespace tmguess
