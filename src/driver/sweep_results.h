// A sweep's results: one JSON object per line for each pair of a row and a
// level, the lines already in an output file, and the file they are
// appended to, whole lines only.
#pragma once

#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "driver/score.h"
#include "driver/sweep_rows.h"

namespace tmguess {

// What tells one pair of a sweep from another: the row's name (empty when
// it has none), the row and the level.
using PairKey = std::tuple<std::optional<std::string>, std::string, int>;

// How a pair ended, as its line names it.
enum class PairStatus {
  done,       // every position shown
  exhausted,  // the level ran out of machines
  timeout,    // the time limit stopped it
};

// The pair's line, ended by '\n': {"name":…,"row":…,"level":…,"status":…,
// then score's fields, "machine":[…] (the table of the last prognosis shown,
// [] when none was) and "seconds":… (its wall-clock time, three decimals)}.
std::string sweepLine(const SweepRow& row, int level, PairStatus status, const ScoreResult& r, double seconds);

// The pairs that the lines of an output file hold, and what of it needs care.
struct PriorResults {
  std::set<PairKey> pairs;      // the pairs of the sweep lines read
  bool endsInsideLine = false;  // the file's last line has no '\n' after it
};

// Reads the lines of an output file that a sweep wrote before; a file that is
// not there holds none. Each line that is not a complete JSON object with a
// name (a string or null), a row (a string) and a level (a whole number) is
// reported on err by its number and otherwise left alone. False, with one
// line on err, when the file is there but cannot be read.
bool readPriorResults(const std::string& path, PriorResults& prior, std::ostream& err);

// The output file, opened for appending. Each line goes in one write.
class ResultFile {
 public:
  ResultFile() = default;
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Opens path for appending, making it when it is not there. False, with
  // one line on err, when it cannot be opened.
  bool open(const std::string& path, std::ostream& err);
  // Appends line (ended by '\n') whole, after a '\n' first when the file's
  // last line was left without one, so that it stays a line of its own. False,
  // with one line on err, when the line could not be written whole.
  bool append(const std::string& line, bool endLineFirst, std::ostream& err);

 private:
  int fd_ = -1;       // the open file; -1 when closed
  std::string path_;  // its name, for error lines
};

}  // namespace tmguess
