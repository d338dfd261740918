/*
 * Reads a sweep's input in two steps: readWholeFile fetches the bytes of a file or of standard
 * input, and readSweepRows cuts them into lines and each line into an optional name and a row.
 * Rows keep the file's order. The first bad line ends the reading with false, and rows then still
 * holds those read before it.
 */
#include "driver/sweep_rows.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

#include "driver/json_text.h"
#include "driver/operands.h"
#include "text/quoted_value.h"

namespace tmguess {

namespace {

// '\r' counts as blank so that a CR LF ending is trimmed with the other blanks; '\n' is absent
// because the text is already split on it.
bool isBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f'; }

}  // namespace

bool readSweepRows(const std::string& text, const std::string& source, std::vector<SweepRow>& rows, std::ostream& err) {
  rows.clear();
  size_t start = 0;
  for (long number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;

    size_t first = 0;
    size_t last = line.size();
    while (first < last && isBlank(line[first])) ++first;
    while (last > first && isBlank(line[last - 1])) --last;
    if (first == last || line[first] == '#') continue;
    // The line is cut from its end: in "big one 0110" the row starts at 8, nameEnd moves back over
    // the blank to 7, and the name is "big one".
    size_t rowStart = last;
    while (rowStart > first && !isBlank(line[rowStart - 1])) --rowStart;
    SweepRow r;
    r.row = std::string(line.substr(rowStart, last - rowStart));
    size_t nameEnd = rowStart;
    while (nameEnd > first && isBlank(line[nameEnd - 1])) --nameEnd;
    // With the row alone nameEnd equals first and the name stays unset, so a name that is set is
    // never an empty string.
    if (nameEnd > first) r.name = std::string(line.substr(first, nameEnd - first));

    const std::string where = "tmguess-batch sweep: " + source + " line " + std::to_string(number) + ": ";
    const std::string problem = rowProblem(r.row, false);
    if (!problem.empty()) {
      err << where << quotedValue(r.row) << " is not a row: " << problem << " (a line is ROW or NAME ROW)\n";
      return false;
    }
    if (r.name && !isUtf8(*r.name)) {
      err << where << "the name " << quotedValue(*r.name) << " is not UTF-8 text\n";
      return false;
    }
    // Both parts must match: "a 01" and "b 01" are two rows, and a nameless 01 is a third.
    const bool repeated = std::any_of(rows.begin(), rows.end(), [&](const SweepRow& earlier) {
      return earlier.name == r.name && earlier.row == r.row;
    });
    if (!repeated) rows.push_back(std::move(r));
  }
  if (rows.empty()) {
    err << "tmguess-batch sweep: " << source << " holds no rows (a line is ROW or NAME ROW)\n";
    return false;
  }
  return true;
}

bool readWholeFile(const std::string& path, std::istream& standardInput, std::string& text, std::ostream& err) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(standardInput), std::istreambuf_iterator<char>());
    if (standardInput.bad()) {
      err << "tmguess-batch sweep: cannot read standard input\n";
      return false;
    }
    return true;
  }
  errno = 0;
  // Binary mode keeps the bytes as they are on Windows too, where text mode would alter line ends.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    err << "tmguess-batch sweep: cannot read " << quotedValue(path) << ": " << std::strerror(errno) << '\n';
    return false;
  }
  text.clear();
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  // fread returns 0 at the end and on an error alike, so ferror decides. errno is saved before
  // fclose, which may change it.
  const int error = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (error != 0) {
    err << "tmguess-batch sweep: cannot read " << quotedValue(path) << ": " << std::strerror(error) << '\n';
    return false;
  }
  return true;
}

}  // namespace tmguess
