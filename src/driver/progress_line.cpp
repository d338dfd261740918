/*
 * Repaints a single terminal line with carriage returns and blanks, using standing_ as the record
 * of what is on it, both to skip needless writes and to know how much to erase.
 */
#include "driver/progress_line.h"

#include <cstdio>
#include <ostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tmguess {

bool stderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

std::string durationText(std::chrono::steady_clock::duration time) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(time).count();
  char text[32];
  if (seconds >= 3600) {
    // Integer division drops the remainders: 3723 seconds give 1 hour, 62 % 60 = 2 minutes and 3
    // seconds, so "1:02:03".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}

ProgressLine::ProgressLine(std::ostream& terminal, bool shown) : terminal_(terminal), shown_(shown) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::show(const std::string& text) {
  if (!shown_) return;
  // Cut before the comparison, so a change beyond the room causes no write.
  const std::string line = text.substr(0, room);
  if (line == standing_) return;
  // Blanks cover what the old line had beyond the new one: plain characters
  // clear it on any terminal, where an erase sequence might not.
  const std::size_t cover = standing_.size() > line.size() ? standing_.size() - line.size() : 0;
  terminal_ << '\r' << line << std::string(cover, ' ');
  // The blanks left the cursor past the text; writing the line again brings it back to the text's
  // end.
  if (cover > 0) terminal_ << '\r' << line;
  terminal_.flush();
  standing_ = line;
}

void ProgressLine::clear() {
  if (!shown_ || standing_.empty()) return;
  terminal_ << '\r' << std::string(standing_.size(), ' ') << '\r';
  terminal_.flush();
  standing_.clear();
}

}  // namespace tmguess
