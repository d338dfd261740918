// tmguess-batch score [--format F] [--threads N] LEVEL ROW: the row played as
// a user who knows it would play it, and how often the prognoses were right,
// beside the five-gram baseline.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "driver/exit_codes.h"

namespace tmguess {

class SearchCrew;

// How a row scored.
struct ScoreResult {
  std::string shown;               // the prognosis shown at each position reached, 0s and 1s
  int hits = 0;                    // prognoses equal to the row's digit, 0..length of the row
  int fiveGramHits = 0;            // the five-gram baseline's right guesses, 0..length of the row
  std::optional<int> exhaustedAt;  // the position the search ran out before (= size of shown); empty when none
};

// A new game at level (1..17) with nothing given; at each position p of row
// (0s and 1s, 1..559 of them) the prognosis stands at p, then row[p] is given
// (y after a right prognosis, n after a wrong one), and the game goes on with
// Space after a hit or Enter after a miss; after the last position nothing is
// pressed.
ScoreResult scoreRow(int level, const std::string& row, SearchCrew& crew);

// Runs score with the words after the mode; writes the result to out and
// errors to err; returns the exit status.
int runScore(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tmguess
