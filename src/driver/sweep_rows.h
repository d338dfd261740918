// The rows a sweep plays: a file of one row per line, each optionally named.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tmguess {

// One row of the file.
struct SweepRow {
  std::optional<std::string> name;  // the words before the row, UTF-8; empty when the line has the row alone
  std::string row;                  // 0s and 1s, 1..559 of them
};

// Reads rows from text, one per line: ROW or NAME ROW (the row is the last
// word; the name is what stands before it, blanks around it removed, and may
// hold blanks of its own). Blank lines and lines whose first character
// besides blanks is '#' are skipped; a line may end in CR LF. A line that
// repeats an earlier one's name and row adds nothing. `source` names the
// text in error lines ("'rows.txt'", "standard input"). False, with one line
// on err, for a line whose row is not a row, a name that is not UTF-8 text,
// or text without a row.
bool readSweepRows(const std::string& text, const std::string& source, std::vector<SweepRow>& rows, std::ostream& err);

// The whole of a file, or of `standardInput` when path is "-". False, with
// one line on err naming the file and the reason, when it cannot be read.
bool readWholeFile(const std::string& path, std::istream& standardInput, std::string& text, std::ostream& err);

}  // namespace tmguess
