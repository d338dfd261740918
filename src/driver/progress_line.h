// A sign of life during long batch work: one line on a terminal, rewritten
// in place, and gone when the work ends. Nothing is written to a stream that
// is not a terminal, so pipes and files get the results alone.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

namespace tmguess {

// Whether standard error is a terminal.
bool stderrIsTerminal();

// "0:07", "12:34", "1:02:03": a duration as hours, minutes and seconds, the
// hours only when there are some.
std::string durationText(std::chrono::steady_clock::duration time);

class ProgressLine {
 public:
  // A line on `terminal`; with `shown` false it never writes anything.
  ProgressLine(std::ostream& terminal, bool shown);
  // Clears the line.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Rewrites the line with `text` (cut to the line's room), when it differs
  // from what stands there.
  void show(const std::string& text);
  // Blanks the line and puts the cursor at its start, so that what is written
  // next starts on a clean line.
  void clear();

  // The most characters a line shows: less than the 80 columns of the
  // smallest terminal, so it never wraps and \r always finds its start.
  static constexpr std::size_t room = 79;

 private:
  std::ostream& terminal_;  // where the line stands
  bool shown_;              // false: nothing is ever written
  std::string standing_;    // the text on the line now; empty when it is clear
};

}  // namespace tmguess
