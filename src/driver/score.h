// tmguess-batch score [--format F] [--threads N] LEVEL ROW: the row played as
// a user who knows it would play it, and how often the prognoses were right,
// beside the five-gram baseline.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "driver/exit_codes.h"
#include "driver/machine_formats.h"
#include "engine/still_thinking.h"
#include "keys/key_source.h"

namespace tmguess {

class SearchCrew;

// How a score ended.
enum class ScoreEnd {
  done,       // a prognosis was shown at every position of the row
  exhausted,  // the search ran out of machines before position exhaustedAt
  stopped,    // Ctrl-C from the keys, at a poll or between two positions, ended it before the row was done
};

// How a row scored.
struct ScoreResult {
  ScoreEnd end = ScoreEnd::done;   // how it ended
  std::string shown;               // the prognosis shown at each position reached, 0s and 1s
  int hits = 0;                    // prognoses equal to the row's digit, 0..size of shown
  int fiveGramHits = 0;            // the five-gram baseline's right guesses over the whole row, 0..its length
  std::optional<int> exhaustedAt;  // the position the search ran out before (= size of shown); empty when none
  MachineTable machine;            // the table that made the last prognosis shown; all undefined when none was
};

// Told how a score goes on, on the thread that scores: after every position
// shown, and now and then during a long think (ThinkObserver).
class ScoreObserver : public ThinkObserver {
 public:
  // `shown` positions have a prognosis now, `hits` of them right.
  virtual void positionShown(int shown, int hits) = 0;
};

// Chooses the crew of each think of a score, for scores that share the
// cores with others: no crew changes any result, so each think may take
// another.
class CrewChoice {
 public:
  virtual ~CrewChoice() = default;
  // The crew the next think is made with.
  virtual SearchCrew& crewForThink() = 0;
};

// What a score may use besides its level and row.
struct ScoreAids {
  SearchCrew* crew = nullptr;         // threads to think with; null: this thread alone
  KeySource* keys = nullptr;          // polled while thinking and before each think; null: no key ever waits
  ScoreObserver* observer = nullptr;  // told how it goes on; may be null
  CrewChoice* crews = nullptr;        // when given, chooses the crew of each think instead of `crew`
};

// A new game at level (1..17) with nothing given; at each position p of row
// (0s and 1s, 1..559 of them) the prognosis stands at p, then row[p] is given
// (y after a right prognosis, n after a wrong one), and the game goes on with
// Space after a hit or Enter after a miss; after the last position nothing is
// pressed. A Ctrl-C from aids.keys, taken at a poll of a think or waiting
// before one, ends the score (ScoreEnd::stopped) with the positions shown
// before it; other keys are taken and dropped, as the game drops them.
ScoreResult scoreRow(int level, const std::string& row, const ScoreAids& aids = {});

// The score's members of score's JSON object, without braces:
// "shown":"…","hits":H,"fiveGramHits":F,"exhaustedAt":P|null.
void writeScoreJsonFields(std::ostream& out, const ScoreResult& r);

// Runs score with the words after the mode; writes the result to out and
// errors to err; returns the exit status. With `progress`, err is a terminal,
// and a progress line stands there while the row is played.
int runScore(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progress = false);

}  // namespace tmguess
