// The editing of the typed file-name line, apart from any screen: which keys
// add to the line, take back, deliver it or leave the prompt, and which word
// of it is the name. A terminal feeds it KeyCodes and echoes line().
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace tmguess {

// Where an entry stands after a key press.
enum class LineStep {
  editing,    // the line is still being typed
  delivered,  // Enter on a line with a word: name() is the file name
  cancelled,  // Esc or Ctrl-C: the prompt is left without a name
};

class LineEditor {
 public:
  // Longest name kept, and longest line taken (blanks and the rest included).
  static constexpr size_t nameLength = fileNameLength;
  static constexpr size_t lineLength = 79;

  // Printable characters and blanks are added (a character that would make
  // the first word longer than 39 is not), Backspace takes the last one back,
  // Enter delivers a line holding a word and empties a blank one, Esc and
  // Ctrl-C cancel; other keys change nothing.
  LineStep press(uint16_t key);
  // The characters typed so far, as they are to be echoed.
  const std::string& line() const { return line_; }
  // The first word of the line: leading blanks skipped, up to the next blank.
  std::string name() const;

 private:
  std::string line_;  // the typed line, at most lineLength characters
};

}  // namespace tmguess
